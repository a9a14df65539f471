// The edit control under the script editor's document pane (a colouring memo with the editor's
// rules, unwrapped, both scroll bars), driven through the real input path: a step of the function
// navigator on a 10 MB script, a key typed into a 1 MB minified line, End and a key in a 5 MB
// line, and opening a 10 MB script and a 200 MB text file (time and the memory it takes).
#include "Iterations.h"

#include "apps/script-editor/FuncNav.h"
#include "bench/ScriptPane.h"
#include "components/colour-memo/ColMemo.h"
#include "platform/app/Application.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/WinTesting.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// A script of functions, each a handful of lines, to at least Bytes bytes.
std::string Script(std::size_t Bytes)
{
    std::string T;
    for (int i = 0; T.size() < Bytes; ++i) {
        const std::string N = std::to_string(i);
        T += "function handler" + N + "(event, value) {\r\n" + "    var total = value * 2 + " + N + ";\r\n" +
             "    if (total > 100) { document.write(\"<b>\" + total + \"</b>\"); }\r\n" +
             "    for (var i = 0; i < total; i++) { items[i] = i % 7; }\r\n" +
             "    return total;\r\n}\r\n\r\n";
    }
    return T;
}

long long KilobytesOf(const char* Field)
{
    std::ifstream F("/proc/self/status");
    std::string Line;
    const std::string Key = std::string(Field) + ":";
    while (std::getline(F, Line))
        if (Line.compare(0, Key.size(), Key) == 0)
            return std::atoll(Line.c_str() + Key.size());
    return 0;
}

// The peak resident size is counted from here on.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A file in the temporary directory holding Text, removed with this.
struct TTempFile {
    std::string Path;
    explicit TTempFile(const std::string& Text)
    {
        std::string Pattern = "/tmp/editbench-XXXXXX";
        const int Fd = mkstemp(Pattern.data());
        Path = Pattern;
        if (Fd >= 0) {
            const ssize_t Written = write(Fd, Text.data(), Text.size());
            (void)Written;
            close(Fd);
        }
    }
    ~TTempFile() { std::remove(Path.c_str()); }
};

// Runs Body with a 1024 x 768 form shown and active, its document pane having the focus.
void WithDocument(benchmark::State& State, const std::function<void(TColorMemo* Memo)>& Body)
{
    std::unique_ptr<TForm> F =
        bench::ScriptPaneForm("    BorderStyle = bsNone\n    Font.Name = 'Courier New'\n"
                              "    Font.Height = -13\n    Font.Style = [fsBold]\n"
                              "    ParentFont = False\n");
    if (!F) {
        State.SkipWithError("the script editor's rules (tests/data/ScriptEditorRules.form) are missing");
        return;
    }
    TColorMemo* Memo = bench::PaneOf(F.get());
    F->Show();
    SetForegroundWindow(F->Handle());
    Memo->SetFocus();
    ProcessPendingMessages();
    Body(Memo);
    bench::FreeForm(std::move(F));
    ProcessPendingMessages();
}

// A key pressed and released through the window system's path, and all it causes handled.
void Press(int VirtKey, const std::string& Text = std::string())
{
    SimulateKeyPress(VirtKey, Text);
    ProcessPendingMessages();
}

void SetCaret(TColorMemo* Memo, int At)
{
    Memo->SetSelStart(At);
    SendMessage(Memo->Handle(), EM_SCROLLCARET, 0, 0);
    ProcessPendingMessages();
}

// ---- The function navigator -------------------------------------------------------------------

// One click of "Goto Next function" on the memo, as the frame's findin does it.
bool NavigatorStep(TColorMemo* Memo)
{
    HWND Wnd = Memo->Handle();
    const int Start = Memo->SelStart();
    if (LowerCase(Memo->SelText()) == "function")
        SendMessage(Wnd, EM_SETSEL, static_cast<WPARAM>(Start + 8), Start + 8);
    const auto Hit = funcnav::FindForward(Memo->Text(), Memo->SelStart());
    if (!Hit)
        return false;
    SendMessage(Wnd, EM_SETSEL, static_cast<WPARAM>(Hit->First), Hit->Last);
    SendMessage(Wnd, EM_SCROLLCARET, 0, 0);
    return true;
}

void NavigatorStepOnTenMegabytes(benchmark::State& State)
{
    const std::string Text = Script(FixedBytes(10 << 20));
    WithDocument(State, [&](TColorMemo* Memo) {
        Memo->SetText(Text);
        SetCaret(Memo, static_cast<int>(Text.size() / 2));
        for (auto _ : State) {
            if (!NavigatorStep(Memo))
                SetCaret(Memo, 0);
            ProcessPendingMessages();
        }
        if (Memo->SelText() != "function")
            State.SkipWithError("the navigator did not select the word");
    });
}
BENCHMARK(NavigatorStepOnTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(FixedIterations(20));

// ---- Keys in long lines -----------------------------------------------------------------------

// Typing into a minified script of one 1 MB line, the caret in its middle: one character, then
// taking it back, by turns.
void KeyInOneMegabyteLine(benchmark::State& State)
{
    const std::string Text = bench::MinifiedScript(1 << 20);
    WithDocument(State, [&](TColorMemo* Memo) {
        Memo->SetText(Text);
        const int At = static_cast<int>(Text.size() / 2);
        SetCaret(Memo, At);
        bool Typed = false;
        for (auto _ : State) {
            if (Typed)
                Press(VK_BACK);
            else
                Press('X', "x");
            Typed = !Typed;
        }
        if (Typed)
            Press(VK_BACK);
        if (Memo->SelStart() != At || GetWindowTextLength(Memo->Handle()) != static_cast<int>(Text.size()))
            State.SkipWithError("the keys did not reach the text");
    });
}
BENCHMARK(KeyInOneMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(FixedIterations(20));

// End pressed at the start of a line of 5 MB, then a character typed there.
void EndThenKeyInFiveMegabyteLine(benchmark::State& State)
{
    const std::string Text = bench::MinifiedScript(5 << 20);
    WithDocument(State, [&](TColorMemo* Memo) {
        Memo->SetText(Text);
        for (auto _ : State) {
            State.PauseTiming();
            SetCaret(Memo, 0);
            State.ResumeTiming();
            Press(VK_END);
            Press('X', "x");
            State.PauseTiming();
            const bool AtEnd = Memo->SelStart() == static_cast<int>(Text.size()) + 1;
            Press(VK_BACK);
            State.ResumeTiming();
            if (!AtEnd) {
                State.SkipWithError("the key did not land at the line's end");
                break;
            }
        }
    });
}
BENCHMARK(EndThenKeyInFiveMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(FixedIterations(3));

// ---- Opening files ----------------------------------------------------------------------------

// A file of Text loaded into the document pane and shown; counters: the memory the process
// holds more after it (MB) and the most it held more during it (peak MB).
void Open(benchmark::State& State, std::size_t Bytes)
{
    Bytes = FixedBytes(Bytes);
    const TTempFile File(Script(Bytes));
    WithDocument(State, [&](TColorMemo* Memo) {
        bool First = true;
        for (auto _ : State) {
            State.PauseTiming();
            Memo->Clear();
            ProcessPendingMessages();
            const long long Before = KilobytesOf("VmRSS");
            ResetPeak();
            State.ResumeTiming();
            Memo->Lines()->LoadFromFile(File.Path);
            ProcessPendingMessages();
            State.PauseTiming();
            // What the first load takes (later ones reuse what the allocator kept).
            if (First) {
                State.counters["MB"] = static_cast<double>(KilobytesOf("VmRSS") - Before) / 1024;
                State.counters["peak MB"] = static_cast<double>(KilobytesOf("VmHWM") - Before) / 1024;
                First = false;
            }
            State.ResumeTiming();
        }
        if (GetWindowTextLength(Memo->Handle()) < static_cast<int>(Bytes))
            State.SkipWithError("the file did not load");
    });
}
BENCHMARK_CAPTURE(Open, TenMegabyteScript, 10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FixedIterations(3));
BENCHMARK_CAPTURE(Open, TwoHundredMegabyteText, 200 << 20)
    ->Unit(benchmark::kSecond)
    ->Iterations(FixedIterations(1));

} // namespace
