// A memo's lines written to a file: the text as it stands, a line break typed or pasted at its
// end included, in the encoding and line breaks of the file it was read from.
#include "platform/app/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdit.h"
#include "platform/rtl/Streams.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/TestSupport.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace testing_support;

namespace {

class MemoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempDir("memofiles");
        Form = new TForm(nullptr);
        Form->SetBounds(50, 50, 400, 300);
        Memo = new TMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(10, 10, 300, 200);
        Form->Show();
        ProcessMessages();
    }
    void TearDown() override
    {
        Form->BeforeDestruction();
        delete Form;
    }
    TMemoStrings* Lines() { return static_cast<TMemoStrings*>(Memo->Lines()); }
    // Loads Bytes as a file (none: a new memo), lets Edit work on the memo and saves it.
    std::string LoadEditSave(const char* Bytes, const std::function<void()>& Edit)
    {
        const std::string File = Dir + "/doc.txt";
        if (Bytes) {
            WriteFileBytes(File, Bytes);
            Memo->Lines()->LoadFromFile(File);
        }
        Edit();
        Memo->Lines()->SaveToFile(File);
        return ReadFileBytes(File);
    }
    // Keys at the end of the text, as the user types them.
    void AtTheEnd(const std::function<void()>& Keys)
    {
        Memo->SetFocus();
        PressShortCut(VK_END, {ssCtrl});
        Keys();
        ProcessMessages();
    }
    void Return() { PressKey(VK_RETURN, "\r"); }

    TWindowTest Fixture;
    std::string Dir;
    TForm* Form = nullptr;
    TMemo* Memo = nullptr;
};

TEST_F(MemoFiles, TheEndOfTheTextIsWrittenAsItStands)
{
    const auto Nothing = [] {};
    struct {
        const char* What;
        const char* File; // null: a new memo
        std::function<void()> Edit;
        std::string Saved;
    } const Cases[] = {
        {"unchanged, no break at the end", "abc", Nothing, "abc"},
        {"unchanged, a break at the end", "abc\r\n", Nothing, "abc\r\n"},
        {"unchanged, LF", "a\nb\n\n", Nothing, "a\nb\n\n"},
        {"Return at the end", "abc", [&] { AtTheEnd([&] { Return(); }); }, "abc\r\n"},
        {"Return twice", "abc", [&] { AtTheEnd([&] { Return(), Return(); }); }, "abc\r\n\r\n"},
        {"Return at the end of an LF file", "a\nb", [&] { AtTheEnd([&] { Return(); }); }, "a\nb\n"},
        {"a letter at the end", "abc", [&] { AtTheEnd([] { PressKey('D', "d"); }); }, "abcd"},
        {"the break at the end taken away", "abc\r\n", [&] { AtTheEnd([] { PressKey(VK_BACK); }); }, "abc"},
        {"a block pasted at the end", "abc",
         [&] {
             Clipboard()->SetAsText("\r\nx\r\ny\r\n");
             AtTheEnd([] { PressShortCut('V', {ssCtrl}); });
         },
         "abc\r\nx\r\ny\r\n"},
        {"a new memo", nullptr, [&] { AtTheEnd([] { PressKey('A', "a"); }); }, "a"},
        {"a new memo, Return", nullptr, [&] { AtTheEnd([&] { PressKey('A', "a"), Return(); }); }, "a\r\n"},
    };
    for (const auto& C : Cases) {
        Memo->Lines()->Clear();
        EXPECT_EQ(LoadEditSave(C.File, C.Edit), C.Saved) << C.What;
    }
}

TEST_F(MemoFiles, WholeLinesEndTheLastLineOfANewTextToo)
{
    Lines()->WholeLines = true;
    struct {
        const char* What;
        const char* File;
        std::string Text; // the memo's text after the edit
        std::string Saved;
    } const Cases[] = {
        {"new", nullptr, "abc", "abc\r\n"},
        {"new, the user's break", nullptr, "abc\r\n", "abc\r\n"},
        {"new, empty", nullptr, "", ""},
        {"a file with a final break", "a\nb\n", "a\r\nb\r\nc", "a\nb\nc\n"},
        // A file without one keeps that state until the text ends in a break.
        {"a file without a final break", "a\nb", "a\r\nb\r\nc", "a\nb\nc"},
        {"the same, a break typed at its end", "a\nb", "a\r\nb\r\n", "a\nb\n"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(LoadEditSave(C.File, [&] { Memo->SetText(C.Text); }), C.Saved) << C.What;
}

TEST_F(MemoFiles, AnEmptiedMemoIsANewDocument)
{
    // Cleared by the program after a Windows-1252 LF file without a final break, the memo's next
    // text is written as a new document: UTF-8, CR LF.
    Lines()->WholeLines = true;
    EXPECT_EQ(LoadEditSave("caf\xE9\nx",
                           [&] {
                               Memo->Lines()->Clear();
                               Memo->Lines()->Add("caf\xC3\xA9");
                               Memo->Lines()->Add("y");
                           }),
              "caf\xC3\xA9\r\ny\r\n");
    // The stream gets the same bytes as the file.
    TMemoryStream Stream;
    Memo->Lines()->SaveToStream(&Stream);
    EXPECT_EQ(Stream.DataString(), "caf\xC3\xA9\r\ny\r\n");
}

} // namespace
