// Filling a list box with many names inside one update, as the folder list does for a folder of
// tens of thousands of entries: the cost must grow with the number of names, not its square.
#include "platform/controls/Forms.h"
#include "platform/controls/StdLists.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ListBoxFillInOneUpdate(benchmark::State& State)
{
    const int Count = static_cast<int>(State.range(0));
    auto Form = std::make_unique<TForm>(nullptr);
    auto* List = new TListBox(Form.get());
    List->SetParent(Form.get());
    for (auto _ : State) {
        List->Items()->BeginUpdate();
        List->Items()->Clear();
        for (int I = 0; I < Count; ++I)
            List->Items()->Add("folder" + IntToStr(I));
        List->SetItemIndex(0);
        List->Items()->EndUpdate();
    }
    State.SetItemsProcessed(State.iterations() * Count);
    Form->BeforeDestruction();
}
BENCHMARK(BM_ListBoxFillInOneUpdate)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace
