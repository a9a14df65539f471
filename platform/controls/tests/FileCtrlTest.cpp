/*
 * Tests the file list, the directory list, the drive combo box and the mask matching they share.
 * The fixture builds a fresh tree under the temp directory for each test: three subdirectories,
 * one of them dot-named, and seven files with mixed case, a dot-named file and a double extension.
 * Tests load form descriptions and find controls by name. They check mask matching on its own, how
 * a file list fills from its directory and mask and updates its linked edit, how a directory list
 * updates its label, file list and drive box, and that deleting a linked partner clears the link.
 */
#include "platform/controls/FileCtrl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdButtons.h"
#include "platform/controls/StdEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/WinTesting.h"
#include "platform/testing/StringsTesting.h"

#include "platform/controls/tests/ControlsTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Gives each test a throwaway directory tree and deletes it only after the loaded form is gone.
class FileCtrlTest : public controls_testing::TLoadedFormTest {
protected:
    // The base fixture hosts the loaded controls on a 500 x 400 form.
    FileCtrlTest() : TLoadedFormTest(500, 400) {}
    void SetUp() override
    {
        // The process id keeps separate test processes from sharing a tree, and remove_all clears
        // anything left by an earlier run with the same id.
        Root = fs::temp_directory_path() / ("tw-filectrl-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        // create_directories also makes Root/site, which the file loop below needs.
        fs::create_directories(Root / "site" / "images");
        fs::create_directories(Root / "site" / "Scripts");
        fs::create_directories(Root / "site" / ".hidden");
        // Each stream is a temporary, so each file is written and closed before the next
        // statement, and so exists before any listing. ".secret.html" checks that dot-named files
        // are hidden, and "page.html.bak" checks that only the last extension is matched.
        for (const char* F : {"index.html", "About.HTM", "notes.txt", "page.htm", "style.css", ".secret.html",
                              "page.html.bak"})
            std::ofstream(Root / "site" / F) << "x";
        Site = (Root / "site").string();
    }
    void TearDown() override
    {
        // The base teardown runs first, so the form and its lists are destroyed before the tree
        // they point at is removed.
        TLoadedFormTest::TearDown();
        fs::remove_all(Root);
    }
    fs::path Root;
    std::string Site;
};

// The cases show the rules. ';' separates patterns and spaces around them are trimmed. A
// three-letter extension such as "*.htm" also matches longer extensions that begin with it
// (".htmx", ".HTML"). Only the last extension is compared ("x.tar.gz" vs "*.gz"). "?" stands for
// exactly one character. An empty mask, or one holding only separators, matches every name.
TEST(MaskTest, PatternsMatchWithoutRegardToCase)
{
    struct TCase {
        const char* Name;
        const char* Mask;
        bool Match;
    } Cases[] = {
        {"index.html", "*.html;*.htm", true},
        {"INDEX.HTM", "*.html;*.htm", true},
        {"index.htmx", "*.html;*.htm", true},
        {"index.htmx", "*.html", false},
        {"page.HTML", "*.htm", true},
        {"page.htm", "*.html", false},
        {"page.shtml", "*.htm", false},
        {"page.html.bak", "*.htm", false},
        {"page.htmlx", "p*.ht?", false},
        {"htmlfile", "*.htm", false},
        {"readme", "*.*", true},
        {"readme", "*", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"a.txt", " *.css ; *.TXT ", true},
        {"a.txt", "", true},
        {"a.txt", ";;", true},
        {"report.html.bak", "*.html", false},
        {"x.tar.gz", "*.gz", true},
    };
    // The name and mask go into the failure message so a failing row can be found.
    for (const TCase& C : Cases)
        EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Match) << C.Name << " / " << C.Mask;
}

TEST_F(FileCtrlTest, FileListShowsTheFilesMatchingAMultiPatternMask)
{
    Load(R"(  object FileListBox1: TFileListBox
    Left = 10
    Top = 10
    Width = 150
    Height = 120
    Mask = '*.html;*.htm'
    FileEdit = Edit1
  end
  object Edit1: TEdit
    Left = 200
    Top = 10
    Width = 100
    Height = 21
  end
)");
    auto* F = Find<TFileListBox>("FileListBox1");
    auto* E = Find<TEdit>("Edit1");
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Mask(), "*.html;*.htm");
    EXPECT_EQ(F->FileEdit(), E);
    // Counts OnChange calls made by the directory change and the click below.
    int Changes = 0;
    F->OnChange = [&](TObject*) { ++Changes; };
    F->SetDirectory(Site);
    EXPECT_EQ(F->Directory(), Site);
    // Sorted without regard to case; hidden files and other extensions left out.
    EXPECT_EQ(ItemsOf(F->Items()), (std::vector<std::string>{"About.HTM", "index.html", "page.htm"}));
    // Refilling the list leaves no file selected.
    EXPECT_EQ(F->FileName(), "");
    EXPECT_EQ(E->Text(), "*.html;*.htm"); // no file chosen: the edit shows the mask
    // Choosing a file with the mouse names it in the edit.
    ASSERT_TRUE(ClickControl(F, 10, F->ItemHeight() + 2));
    // FileName is the directory joined to the item with '/'.
    EXPECT_EQ(F->FileName(), Site + "/index.html");
    EXPECT_EQ(E->Text(), "index.html");
    // Only a lower bound is checked, because the directory change and the selection each account
    // for at least one call.
    EXPECT_GE(Changes, 2);
    // Another mask lists again.
    F->SetMask("*.txt");
    EXPECT_EQ(ItemsOf(F->Items()), (std::vector<std::string>{"notes.txt"}));
    F->SetMask("*.*");
    // The seven files minus the dot-named ".secret.html" make six; subdirectories are not listed.
    EXPECT_EQ(F->Items()->Count(), 6);
    // FileName selects, changing directory first.
    F->SetDirectory("/");
    F->SetFileName(Site + "/style.css");
    EXPECT_EQ(F->Directory(), Site);
    EXPECT_EQ(F->Items()->Strings(F->ItemIndex()), "style.css");
    // A directory that does not exist lists nothing and raises nothing.
    F->SetDirectory(Site + "/missing");
    EXPECT_EQ(F->Items()->Count(), 0);
}

TEST_F(FileCtrlTest, DirectoryListShowsThePathAndTheSubdirectories)
{
    Load(R"(  object DirectoryListBox1: TDirectoryListBox
    Left = 10
    Top = 10
    Width = 200
    Height = 200
    DirLabel = Label4
    FileList = FileListBox1
  end
  object FileListBox1: TFileListBox
    Left = 220
    Top = 10
    Width = 150
    Height = 120
    Mask = '*.htm'
  end
  object Label4: TLabel
    Left = 10
    Top = 220
    Width = 200
    Height = 13
    Caption = 'C:\pro'
  end
  object DriveComboBox1: TDriveComboBox
    Left = 10
    Top = 250
    Width = 200
    Height = 22
    DirList = DirectoryListBox1
  end
)");
    auto* D = Find<TDirectoryListBox>("DirectoryListBox1");
    auto* F = Find<TFileListBox>("FileListBox1");
    auto* L = Find<TLabel>("Label4");
    auto* Drives = Find<TDriveComboBox>("DriveComboBox1");
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->DirLabel(), L);
    EXPECT_EQ(D->FileList(), F);
    EXPECT_EQ(Drives->DirList(), D);
    std::string Changed;
    // Recording Directory() inside the handler shows the new path is already set when OnChange
    // runs.
    D->OnChange = [&](TObject*) { Changed = D->Directory(); };
    D->SetDirectory(Site);
    EXPECT_EQ(Changed, Site);
    // The label and the file list follow; "*.htm" lists the long extension too, not ".html.bak".
    EXPECT_EQ(L->Caption(), Site);
    EXPECT_EQ(F->Directory(), Site);
    // The single mask "*.htm" gives the same three files as "*.html;*.htm", because of the
    // extension widening.
    EXPECT_EQ(ItemsOf(F->Items()), (std::vector<std::string>{"About.HTM", "index.html", "page.htm"}));
    // "/", then one item per path component, each a level deeper, then the subdirectories.
    std::vector<std::string> Parts;
    // Iterating an absolute path yields "/" first, then each component. For example,
    // "/tmp/tw-filectrl-42/site" gives Parts {tmp, tw-filectrl-42, site} and N = 3.
    for (const auto& P : fs::path(Site))
        if (P != "/")
            Parts.push_back(P.string());
    int N = static_cast<int>(Parts.size());
    // The items are "/" at index 0, one per component (so "site" is at index N), then "images" and
    // "Scripts". The dot-named subdirectory is left out, which gives N + 3 items.
    ASSERT_EQ(D->Items()->Count(), N + 3);
    EXPECT_EQ(D->Items()->Strings(0), "/");
    EXPECT_EQ(D->ItemLevel(0), 0);
    EXPECT_EQ(D->Items()->Strings(N), "site");
    EXPECT_EQ(D->ItemLevel(N), N);
    EXPECT_EQ(D->ItemIndex(), N); // the open directory
    EXPECT_EQ(D->Items()->Strings(N + 1), "images");
    EXPECT_EQ(D->Items()->Strings(N + 2), "Scripts");
    EXPECT_EQ(D->ItemLevel(N + 2), N + 1);
    EXPECT_EQ(D->GetItemPath(N + 2), Site + "/Scripts");
    // An index past the last item throws instead of returning a path.
    EXPECT_THROW(D->GetItemPath(N + 3), EListError);
    // A double click on a subdirectory opens it.
    int H = D->ItemHeight();
    // With the list scrolled to the top, row N+1 ("images") starts at y = (N+1)*H, so +2 lands
    // inside it.
    D->SetTopIndex(0);
    ASSERT_TRUE(DoubleClickControl(D, 30, (N + 1) * H + 2));
    EXPECT_EQ(D->Directory(), Site + "/images");
    // The file list follows the directory list into the empty "images".
    EXPECT_EQ(F->Items()->Count(), 0);
    // Going up: the parent's item opens it.
    D->SetItemIndex(N);
    // Item N is "site", the parent of "images".
    D->OpenCurrent();
    EXPECT_EQ(D->Directory(), Site);
    // The drive box lists "/" first and chose the file system holding the directory.
    ASSERT_GE(Drives->Items()->Count(), 1);
    EXPECT_EQ(Drives->Items()->Strings(0), "/");
    std::string Drive = Drives->Drive();
    // The chosen drive is a prefix of the directory's path.
    EXPECT_EQ(Site.compare(0, Drive.size(), Drive), 0) << Drive;
    // Choosing "/" opens the root in the directory list.
    Drives->SetDrive("/");
    // If the directory already sits on "/", choosing "/" picks the same drive, so a directory
    // change is checked only otherwise.
    if (Drive != "/") {
        EXPECT_EQ(D->Directory(), "/");
    }
}

TEST_F(FileCtrlTest, FreedPartnersAreForgotten)
{
    Load(R"(  object DirectoryListBox1: TDirectoryListBox
    FileList = FileListBox1
  end
  object FileListBox1: TFileListBox
  end
)");
    auto* D = Find<TDirectoryListBox>("DirectoryListBox1");
    // Deleting the file list directly must clear the directory list's reference to it.
    delete Find<TFileListBox>("FileListBox1");
    EXPECT_EQ(D->FileList(), nullptr);
    D->SetDirectory(Site); // no call into the freed list
    EXPECT_EQ(D->Directory(), Site);
}

} // namespace
