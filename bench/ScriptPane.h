// The script editor's document pane for the benchmarks: a form holding a colouring memo with the
// editor's colour rules, and script text to put in it.
#pragma once

#include "components/colour-memo/ColMemo.h"
#include "platform/controls/Forms.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace bench {

// A form of 1024 x 768 holding the pane ColorMemo1 (aligned to fill it, unwrapped, both scroll
// bars, Props added) with the script editor's rules; nullptr when the rules (a fixture of the
// tests) are missing.
inline std::unique_ptr<TForm> ScriptPaneForm(const std::string& Props = std::string())
{
    std::ifstream F(std::string(TW_SOURCE_DIR) + "/components/colour-memo/tests/data/ScriptEditorRules.form",
                    std::ios::binary);
    const std::string Rules((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    const std::size_t First = Rules.find('\n');
    const std::size_t Last = Rules.rfind("end");
    if (Rules.empty() || First == std::string::npos || Last == std::string::npos)
        return nullptr;
    auto Form = std::make_unique<TForm>(nullptr);
    Form->ReadDescription("object Form1: TForm\n  Width = 1024\n  Height = 768\n"
                          "  object ColorMemo1: TColorMemo\n    Align = alClient\n    WordWrap = False\n"
                          "    ScrollBars = ssBoth\n" +
                          Props + Rules.substr(First + 1, Last - First - 1) + "  end\nend\n");
    return Form;
}

// The form's pane.
inline TColorMemo* PaneOf(TForm* Form)
{
    return dynamic_cast<TColorMemo*>(Form->FindComponent("ColorMemo1"));
}

// Frees a form made above.
inline void FreeForm(std::unique_ptr<TForm> Form)
{
    Form->BeforeDestruction();
    delete Form.release();
}

// A minified script: statements one after the other with no line break, at least Bytes long.
inline std::string MinifiedScript(std::size_t Bytes)
{
    std::string T;
    for (int i = 0; T.size() < Bytes; ++i) {
        const std::string N = std::to_string(i);
        T += "function f" + N + "(a,b){if(a==b&&b!=" + N + "){a+=b;document.write(\"<b>\"+a+\"</b>\");}" +
             "else{for(var i=0;i<a;i++){b=b*2-i%3;}}return a||b;}";
    }
    return T;
}

} // namespace bench
