// The option flags the program sets before layout and recognition, kept in
// the library state, and the recognisers' switches.
#include "ostrane/ostrane.h"
#include "recognition/gbk_language.h"     // for the GBK engine's language
#include "recognition/rdriver_settings.h"  // for the recogniser's oblique switch, ruby kinds
#include "records/library_state.h"

using ostrane::libraryState;

extern "C" int SetCaptionMergeFlag(int value) { return libraryState().captionMerge = value != 0 ? 1 : 0; }

extern "C" int GetCaptionMergeFlag() { return libraryState().captionMerge; }

extern "C" int SetLowQualityRecog(int value) { return libraryState().lowQualityRecog = value != 0 ? 1 : 0; }

extern "C" int GetLowQualityRecog() { return libraryState().lowQualityRecog; }

// The test is unsigned, so negative values are out of range too.
extern "C" int SetRejectoutRecog(unsigned value) {
    return libraryState().rejectOutput = value <= 2 ? static_cast<int>(value) : 0;
}

extern "C" int GetRejectoutRecog() { return libraryState().rejectOutput; }

extern "C" int SetObliqueRecog(int flag) { return ostrane::SetObliqueRecog(flag); }

extern "C" int GetObliqueRecog() { return ostrane::GetObliqueRecog(); }

extern "C" int SetGBKLang(int language) { return ostrane::SetGBKLang(language); }

extern "C" int GetGBKLang() { return ostrane::GetGBKLang(); }

extern "C" int SetRubyCharKind(int kinds) { return ostrane::SetRubyCharKind(kinds); }

extern "C" int GetRubyCharKind() { return ostrane::GetRubyCharKind(); }
