/*
 * Fills the document pane with one of three line sets (an empty one, a script skeleton or a page
 * skeleton) and then closes. Each button handler passes its set and a status text to StartFile,
 * which does all the work on the main form's pane and status bar. The two skeletons are
 * function-local statics, built on the first call and returned by reference, so callers and tests
 * read the very lines a button writes.
 */
#include "apps/html-editor/Unit8.h"

#include "apps/html-editor/Unit1.h"
#include "platform/classes/TypInfo.h"

TForm8* Form8 = nullptr;

const std::vector<std::string>& TForm8::HtmlTemplate()
{
    // Built once, on first use. The two empty strings leave blank lines between the body tags for
    // the user's content.
    static const std::vector<std::string> Lines = {"<HTML>",
                                                   "<HEAD>",
                                                   "<TITLE>",
                                                   "ADD TITLE HERE",
                                                   "</TITLE>",
                                                   "<!--PUT JAVASCRIPT HERE-->",
                                                   "<META NAME=GENERATOR CONTENT=\"TAMSEL PRO V1\">",
                                                   "</HEAD>",
                                                   "<BODY>",
                                                   "",
                                                   "",
                                                   "</BODY>",
                                                   "</HTML>"};
    return Lines;
}

const std::vector<std::string>& TForm8::JavaScriptTemplate()
{
    // The same one-time static. Its blank lines sit inside the hiding comment markers, where the
    // script goes.
    static const std::vector<std::string> Lines = {"<script language=\"JavaScript\">",
                                                   "<!-- Hide the script from old browsers --",
                                                   "",
                                                   "//CREATED WITH TAMSEL PRO",
                                                   "",
                                                   "//WWW.EXAMPLE.COM/TAMSEL/",
                                                   "",
                                                   "",
                                                   "",
                                                   "// -- End Hiding Here -->",
                                                   "</SCRIPT>"};
    return Lines;
}

// A changed document is asked about first; a cancel (or a save that did not happen) leaves it
// and this window as they were. The new file counts as unchanged until it is edited.
void TForm8::StartFile(const std::vector<std::string>& Lines, const char* Status)
{
    if (!Form1->QuerySaveChanges())
        return;
    TStrings* Main = Form1->main->Lines();
    // The clear and the adds are bracketed so the pane can hold back its redraw until every line
    // is in. Each BeginUpdate needs its matching EndUpdate.
    Main->BeginUpdate();
    Main->Clear();
    for (const std::string& L : Lines)
        Main->Add(L);
    Main->EndUpdate();
    Form1->main->SetModified(false);
    Form1->StatusBar1->SetSimpleText(Status);
    Close();
}

void TForm8::AdSpeedButton1Click(TObject*)
{
    // An empty set leaves the pane with no lines. The tests show that a letter typed there is
    // saved as "a" followed by CR LF.
    StartFile({}, "New Text File");
}

void TForm8::AdSpeedButton2Click(TObject*)
{
    StartFile(JavaScriptTemplate(), "New JavaScript File");
}

void TForm8::AdSpeedButton3Click(TObject*)
{
    StartFile(HtmlTemplate(), "New HTML File");
}

TW_PUBLISH(TForm8, TForm)
{
    Cls.Field("Label1", &TForm8::Label1);
    Cls.Field("AdSpeedButton1", &TForm8::AdSpeedButton1);
    Cls.Field("AdSpeedButton2", &TForm8::AdSpeedButton2);
    Cls.Field("AdSpeedButton3", &TForm8::AdSpeedButton3);
    Cls.Handler("AdSpeedButton1Click", &TForm8::AdSpeedButton1Click);
    Cls.Handler("AdSpeedButton2Click", &TForm8::AdSpeedButton2Click);
    Cls.Handler("AdSpeedButton3Click", &TForm8::AdSpeedButton3Click);
}
