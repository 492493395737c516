// The three option flags the program sets before layout and recognition. Only
// the caption-merge flag changes what the library does; the other two are kept
// for the program and reported back.
#include "ostrane/ostrane.h"

namespace {

int captionMergeFlag = 0;
int lowQualityRecog = 0;
int rejectoutRecog = 0;

}  // namespace

extern "C" int SetCaptionMergeFlag(int value) { return captionMergeFlag = value != 0 ? 1 : 0; }

extern "C" int GetCaptionMergeFlag() { return captionMergeFlag; }

extern "C" int SetLowQualityRecog(int value) { return lowQualityRecog = value != 0 ? 1 : 0; }

extern "C" int GetLowQualityRecog() { return lowQualityRecog; }

// The test is unsigned, so negative values are out of range too.
extern "C" int SetRejectoutRecog(unsigned value) { return rejectoutRecog = value <= 2 ? static_cast<int>(value) : 0; }

extern "C" int GetRejectoutRecog() { return rejectoutRecog; }
