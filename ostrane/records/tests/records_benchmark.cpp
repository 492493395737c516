// Speed of building, deep-copying, sorting and releasing field trees, and of
// the outline array sort over a page's worth of components.
#include <benchmark/benchmark.h>

#include "records/layout_lists.h"
#include "records/outline.h"
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace {

using namespace ostrane;

// Builds count fields with one line of 8 text records each. The multiplier scatters the tops: for
// a count of 1000 they run 0, 919, 838 and so on without repeats.
Fld* buildFields(int count) {
    Fld* fields = nullptr;
    for (int f = 0; f < count; ++f) {
        Fld* field = createFld(&fields);
        field->top = (f * 7919) % count;
        FldLine* line = createLine(&field->lines);
        for (int c = 0; c < 8; ++c) createRecg(&line->text)->left = c;
    }
    return fields;
}

void BM_DeepCopyAndFree(benchmark::State& state) {
    Fld* fields = buildFields(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Fld* copy = nullptr;
        replaceFldList(fields, &copy);
        freeFldList(&copy);
    }
    freeFldList(&fields);
    // Ten records for each field: the field, its line and 8 text records.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_DeepCopyAndFree)->Arg(1000)->Arg(10000);

void BM_SortFldByY(benchmark::State& state) {
    Fld* fields = buildFields(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Gives the fields new keys before each sort, as the list would otherwise arrive already
        // sorted from the second round on. This walk is part of the measured time.
        for (Fld* f = fields->next; f != fields; f = f->next) f->top = (f->top * 31 + 7) % 1000;
        benchmark::DoNotOptimize(sortFldByY(fields));
    }
    freeFldList(&fields);
}
BENCHMARK(BM_SortFldByY)->Arg(100)->Arg(1000);

void BM_QsortOutlineByXY(benchmark::State& state) {
    Outline* list = nullptr;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) createOutline(&list)->left = (i * 7919) % n;
    for (auto _ : state) {
        // Reorders the left edges in the same way, inside the timed loop.
        for (Outline* o = list->next; o != list; o = o->next) o->left = (o->left * 31 + 7) % n;
        benchmark::DoNotOptimize(qsortOutlineByXY(list));
    }
    releaseOutlines(&list);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QsortOutlineByXY)->Arg(10000)->Arg(100000);

}  // namespace
