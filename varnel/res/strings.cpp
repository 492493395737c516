#include "res/program_resources.h"

#include "resources.h"  // for AfxRegisterStringTable

namespace varnel {
namespace {

const AFX_STRING_ENTRY kStrings[] = {
    {kIdsAppTitle, "Varnel"},
};

}  // namespace

void registerResources() { AfxRegisterStringTable(kStrings); }

}  // namespace varnel
