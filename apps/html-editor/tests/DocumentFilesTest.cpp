// The document pane's files as the user types them: a file comes back byte-identical when saved
// unchanged, keeps a line break typed or pasted at its end and the breaks of its own lines, and a
// new document is written with every line ending in CR LF.
#include "apps/html-editor/TamselStartup.h"
#include "apps/html-editor/Unit1.h"
#include "apps/html-editor/Unit8.h"
#include "platform/app/Clipbrd.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace testing_support;

namespace {

class DocumentFiles : public testing::Test {
protected:
    TAppTest Fixture;
    std::string Dir;

    void SetUp() override
    {
        SetProgramName("tamsel");
        Dir = MakeTempDir("tamsel-files");
        RunUnitStartups();
        CreateTamselForms();
        Form1->Show();
        ProcessMessages();
    }
    // Opens Bytes as a file through the toolbar's Open.
    void Open(const std::string& Path, const std::string& Bytes)
    {
        WriteFileBytes(Path, Bytes);
        // Each case starts from an unchanged document, so nothing asks about the last one.
        Form1->main->SetModified(false);
        Fixture.Dialogs.ExpectOpenFile(Path);
        ClickControl(Form1->SpeedButton2, 5, 5);
    }
    // Keys typed at the end of the document (or where the caret is), then Save to Path.
    std::string TypeAtTheEndAndSave(const std::string& Path, const std::function<void()>& Keys,
                                    bool AtTheEnd = true)
    {
        Form1->main->SetFocus();
        if (AtTheEnd)
            PressShortCut(VK_END, {ssCtrl});
        Keys();
        ProcessMessages();
        Form1->SaveDialog1->FileName = Path;
        Form1->Save1Click(nullptr);
        return ReadFileBytes(Path);
    }
};

TEST_F(DocumentFiles, AFileKeepsItsEndAndItsLineBreaks)
{
    const auto Return = [] { PressKey(VK_RETURN, "\r"); };
    struct {
        const char* What;
        std::string File;
        std::function<void()> Keys;
        std::string Saved;
    } const Cases[] = {
        {"unchanged, no final break", "<HR>", [] {}, "<HR>"},
        {"unchanged, LF", "<P>\n<HR>\n", [] {}, "<P>\n<HR>\n"},
        {"Return", "<HR>", Return, "<HR>\r\n"},
        {"Return twice", "<HR>", [&] { Return(), Return(); }, "<HR>\r\n\r\n"},
        {"a block pasted", "<HR>",
         [] {
             Clipboard()->SetAsText("<BR>\r\n");
             PressShortCut('V', {ssCtrl});
         },
         "<HR><BR>\r\n"},
        {"a letter, no final break yet", "<HR>", [] { PressKey('X', "x"); }, "<HR>x"},
        {"mixed breaks, unchanged", "<P>\r\n<HR>\n</P>\r\n", [] {}, "<P>\r\n<HR>\n</P>\r\n"},
        // A line added takes the break of the line above it, and ends the file as it did.
        {"mixed breaks, a line added", "<P>\r\n<HR>\n", [] { PressKey('X', "x"); }, "<P>\r\n<HR>\nx\n"},
    };
    for (const auto& C : Cases) {
        const std::string Path = Dir + "/page.html";
        Open(Path, C.File);
        EXPECT_EQ(TypeAtTheEndAndSave(Path, C.Keys), C.Saved) << C.What;
    }
}

TEST_F(DocumentFiles, ANewDocumentEndsEveryLineInCrLf)
{
    // Typed into the pane as the program starts: its one empty line ends in CR LF already.
    ASSERT_EQ(Form1->main->Text(), "\r\n");
    const auto TypeAbc = [] {
        for (char C : std::string("abc"))
            PressKey(std::toupper(static_cast<unsigned char>(C)), std::string(1, C));
    };
    EXPECT_EQ(TypeAtTheEndAndSave(Dir + "/typed.html", TypeAbc, false), "abc\r\n");
    // Emptied and typed into: the last line is ended all the same.
    Form1->main->SetModified(false);
    Form1->main->SelectAll();
    EXPECT_EQ(TypeAtTheEndAndSave(Dir + "/retyped.html", TypeAbc, false), "abc\r\n");
    EXPECT_EQ(Form1->main->Text(), "abc");
    // A new file from the chooser, after a Windows-1252 file with LF and no final break: UTF-8,
    // CR LF, the last line ended too.
    Open(Dir + "/old.txt", "caf\xE9\nend");
    Form1->main->SetModified(false);
    Form8->AdSpeedButton1Click(nullptr); // New Text File
    const std::string Saved = TypeAtTheEndAndSave(Dir + "/new.txt", [] { PressKey('A', "a"); });
    EXPECT_EQ(Saved, "a\r\n");
    Form1->main->SetModified(false);
    Form8->AdSpeedButton3Click(nullptr); // New HTML File
    const std::string Page = TypeAtTheEndAndSave(Dir + "/new.html", [] {});
    ASSERT_FALSE(Page.empty());
    EXPECT_EQ(Page.substr(Page.size() - 2), "\r\n");
    EXPECT_EQ(Page.find('\n'), Page.find("\r\n") + 1);
}

} // namespace
