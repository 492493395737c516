// Tesseract routines that the engine libraries replace with cheaper ones of
// the same effect for this program's use (see tess_replacements.cpp). The
// replacements that are not in Tesseract's innermost loops count their calls,
// so that a test sees whether Tesseract still goes through them: a Tesseract
// whose routines are named otherwise leaves them unused and does the work
// itself again.
#pragma once

#include <cstdint>
#include <vector>

struct Pix;  // leptonica's image

namespace engine {

// Whether this process's Tesseract is the one whose object layouts the
// replacements that work on Tesseract's objects are written for (those of
// the line model's steps and of the adapted templates): with any other, they
// hand every call to Tesseract's own routines.
bool tesseractLayoutKnown();

// How many times this process's Tesseract Init went without filling its
// legacy ambiguity table.
int universalAmbiguityLoadsSkipped();

// How many line images Tesseract kept uncompressed on their way to its line
// model.
int lineImagesKeptRaw();

// How many times a Tesseract Init went without building adapted templates.
int adaptedTemplatesLeftEmpty();

// How many OpenMP parallel regions ran as plain calls, their team being
// this thread alone.
int parallelRegionsRunAlone();

// The line image replacements themselves, for tests: store takes pix (as
// Tesseract's own routine does) and writes its bytes; load gives a new image
// back from them, also from the PNG or PNM bytes Tesseract writes itself, and
// null from bytes that are neither.
void storeLineImage(Pix* pix, std::vector<char>* bytes);
Pix* loadLineImage(const std::vector<char>& bytes);

// Held on a thread around the Init of a Tesseract that will read with its
// line model alone (OEM_LSTM_ONLY): that Init leaves the legacy classifier's
// adapted templates empty instead of building one per character of the
// language. It marks the engine library that holds it; the replaced
// constructor passes through the other engine libraries' copies to it.
class LineModelOnlyInit {
public:
    LineModelOnlyInit();
    ~LineModelOnlyInit();
    LineModelOnlyInit(const LineModelOnlyInit&) = delete;
    LineModelOnlyInit& operator=(const LineModelOnlyInit&) = delete;
};

namespace tess_network {

// The fields of Tesseract 5.3.0's StrideMap and StrideMap::Index: a network
// input's shape (batch, height, width) and a position in it.
enum Dimension { Batch, Height, Width, DimensionCount };

struct StrideMapLayout {
    int shape[DimensionCount] = {};
    int tIncrements[DimensionCount] = {};  // how far t moves for a step along each dimension
    std::vector<int> heights;              // of each image in the batch
    std::vector<int> widths;
};

struct StrideIndexLayout {
    const StrideMapLayout* map = nullptr;
    int t = 0;
    int indices[DimensionCount] = {};
};

// GENERIC_2D_ARRAY<T>: a table of rows (the time steps) behind a virtual
// table pointer.
template <typename T>
struct Array2dLayout {
    const void* virtualTable = nullptr;
    T* array = nullptr;
    T empty{};
    int dim1 = 0;  // rows
    int dim2 = 0;  // values per row
    int sizeAllocated = 0;
};

// NetworkIO: a layer's output, one row of values per time step, as floats or
// (with an integer model) as bytes scaled by 127.
struct NetworkIOLayout {
    Array2dLayout<float> floats;
    Array2dLayout<std::int8_t> bytes;
    bool intMode = false;
    StrideMapLayout strideMap;
};

// Convolve, a Network: the Network's fields, then the convolution window's
// half sizes (the window is 2 * half + 1 across).
struct ConvolveLayout {
    const void* virtualTable = nullptr;
    int type = 0, training = 0;
    bool needsToBackprop = false;
    int flags = 0;
    int inputs = 0, outputs = 0;  // values per position
    int weights = 0;
    char name[32] = {};  // a std::string
    void* forwardWindow = nullptr;
    void* backwardWindow = nullptr;
    void* randomizer = nullptr;  // TRand
    int halfX = 0, halfY = 0;
};

// The line model's steps under their own names, for tests to hold against
// Tesseract's.
int maxIndexOfDim(const StrideIndexLayout& index, int dimension);
bool isValid(const StrideIndexLayout& index);
bool addOffset(StrideIndexLayout& index, int offset, int dimension);
bool increment(StrideIndexLayout& index);
void writeTimeStepPart(NetworkIOLayout& io, int t, int offset, int count, const float* input);
void maxpoolTimeStep(NetworkIOLayout& io, int destT, const NetworkIOLayout& source, int sourceT, int* maxLine);
void copyTimeStep(NetworkIOLayout& io, int destT, int destOffset, int count, const NetworkIOLayout& source,
                  int sourceT, int sourceOffset);
void convolveForward(const ConvolveLayout& layer, const NetworkIOLayout& input, NetworkIOLayout& output);

}  // namespace tess_network

}  // namespace engine
