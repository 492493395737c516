// A request handed over by a later start, as the running copy parses it.
#include <cstdlib>
#include <string>

#include "app/shell_requests.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string request(reinterpret_cast<const char*>(data), size);
    const varnel::ShellRequest parsed = varnel::ParseShellRequest(request.c_str());
    if (parsed.fileName.size() > request.size()) std::abort();
    return 0;
}
