// Preformatted text: PRE elements and plain-text documents. Every space and line break shows;
// each line is a block of its own in a fixed font.
#include "html-engine/HtmlParser.h"

#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlModel.h"
#include "html-engine/HtmlSections.h"

#include <string>

namespace {

constexpr int PreSizes[7] = {7, 8, 10, 12, 15, 20, 30};
// Text gathered for a line joins it in pieces of about this many characters.
constexpr std::size_t MaxPreChars = 200;

} // namespace

// One run of preformatted text: its level, whether it pushed the fixed font, and the text
// gathered for the open line. Made at the start of the text (the scanner turns preformatted),
// ended by End.
class THtmlParser::TPreBuild {
public:
    // The start: a fixed font when the stack takes one and a first line at Level.
    TPreBuild(THtmlParser& AParser, int ALevel);
    TPreBuild(const TPreBuild&) = delete;
    TPreBuild& operator=(const TPreBuild&) = delete;

    // The content of a PRE, up to its end tag (or the end of a table cell, or of the input).
    void ReadPre();
    // A whole plain-text document.
    void ReadPlainText();

private:
    // Handles the tag just read; true when it ends the PRE.
    bool ReadTag();
    void Add(char C);
    // The text gathered for the open line joins it.
    void Flush();
    void NewLine();
    // A new line (a block) without flushing.
    void NewSection();
    void SwitchFont();
    // The last line is added, the fixed font goes and the next token is read.
    void End();

    THtmlParser& P;
    TParseState& PS;
    const int Level;
    bool Pushed = false;
    std::string Pending;
};

THtmlParser::TPreBuild::TPreBuild(THtmlParser& AParser, int ALevel)
    : P(AParser), PS(AParser.PS), Level(ALevel)
{
    P.AddSection();
    Pushed = P.PushFont();
    if (Pushed)
        P.SetFixedFont(P.TopFont());
    NewSection();
    PS.PreFormatted = true;
}

void THtmlParser::TPreBuild::NewSection()
{
    P.AddSection();
    PS.CurrentSection = new TPreFormated(Level, TJustify::Left, &PS.LinkTarget, P.TopFont(), &PS);
}

void THtmlParser::TPreBuild::Flush()
{
    if (!Pending.empty() && PS.CurrentSection)
        PS.CurrentSection->AddText(Pending);
    Pending.clear();
}

void THtmlParser::TPreBuild::NewLine()
{
    Flush();
    NewSection();
}

void THtmlParser::TPreBuild::Add(char C)
{
    Pending += C;
    if (Pending.size() > MaxPreChars)
        Flush();
}

void THtmlParser::TPreBuild::SwitchFont()
{
    PS.CurrentSection->SwitchFont(PS.Document, P.TopFont(), &PS);
}

void THtmlParser::TPreBuild::End()
{
    Flush();
    P.AddSection();
    PS.PreFormatted = false;
    if (Pushed)
        P.PopFont();
    P.GetSymbol();
}

void THtmlParser::TPreBuild::ReadPre()
{
    bool Done = false;
    while (!Done) {
        const char C = PS.Ch;
        if (C == '\r') {
            NewLine();
            P.NextCh();
        } else if (C == EofChar) {
            Done = true;
        } else if (C == '&') {
            P.GetSymbol();
            Pending += PS.TokenText;
        } else if (C != '<') {
            Add(C);
            P.NextCh();
        } else {
            P.GetSymbol();
            Done = ReadTag();
        }
    }
    End();
}

bool THtmlParser::TPreBuild::ReadTag()
{
    const THtmlSymbol Sy = PS.Sy;
    switch (Sy) {
    case PSy:
    case BRSy:
        NewLine();
        if (PS.Ch == '\r')
            P.NextCh();
        break;
    case PreEndSy:
    case TDEndSy:
    case THEndSy:
        return true;
    case ImageSy:
        Flush();
        PS.CurrentSection->InsertImage(&PS.Attributes, PS.CurrentCell);
        break;
    case ASy:
        Flush();
        P.ParseAnchor(Level);
        break;
    case AEndSy:
        Flush();
        P.EndLink();
        break;
    case InputSy:
    case SelectSy:
    case TextAreaSy:
        Flush();
        P.ParseFormControl(Level);
        break;
    case FormSy:
        PS.CurrentForm = new ThtmlForm(PS.Document, &PS.Attributes);
        break;
    case FormEndSy:
        PS.CurrentForm = nullptr;
        break;
    case MapSy:
        P.ParseMap(false);
        break;
    case ScriptSy:
        Flush();
        P.ParseScript(PS.Document, PS.Document->OnScript);
        break;
    case FontSy:
    case BaseFontSy:
        Flush();
        if (P.ParseFont(Sy, PreSizes))
            SwitchFont();
        break;
    case FontEndSy:
        P.PopFont();
        Flush();
        SwitchFont();
        break;
    case PageSy:
        Flush();
        P.AddSection();
        PS.CurrentCell->Add(new TPage);
        NewSection();
        break;
    default:
        if (P.ApplyStyleSymbol(Sy)) {
            Flush();
            SwitchFont();
        }
        break;
    }
    return false;
}

void THtmlParser::TPreBuild::ReadPlainText()
{
    for (;;) {
        const char C = PS.Ch;
        if (C == EofChar)
            break;
        if (C == '\r')
            NewLine();
        else
            Add(C);
        P.NextCh();
    }
    End();
}

void THtmlParser::ParsePre(int Level)
{
    TPreBuild(*this, Level).ReadPre();
}

void THtmlParser::ParsePlainText()
{
    TPreBuild(*this, 0).ReadPlainText();
}
