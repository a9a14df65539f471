// The readers of single elements of the document builder: TITLE, BASE, SCRIPT, MAP, the
// content of SELECT and TEXTAREA, FONT, BASEFONT, BIG, SMALL, headings, anchors and form
// controls.
#include "html-engine/HtmlParser.h"

#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlModel.h"
#include "html-engine/HtmlSections.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int MaxOptionChars = 80;
constexpr int MaxFaceChars = 50;
// Script text starts in a buffer of this size and grows by ScriptBufferGrowth each time a piece
// does not fit.
constexpr std::size_t ScriptBufferSize = 32500;
constexpr std::size_t ScriptBufferGrowth = 10000;

} // namespace

// Gathers consecutive text tokens into the title, which is cleared first, so a later TITLE
// replaces an earlier one; the first non-text symbol is left current for the caller.
void THtmlParser::ParseTitle()
{
    PS.Title.clear();
    GetSymbol();
    while (IsTextSymbol()) {
        PS.Title += PS.TokenText;
        GetSymbol();
    }
}

void THtmlParser::ParseBase()
{
    // When HREF or TARGET appears more than once, the last one wins; the token after BASE is read
    // once the attributes are done.
    for (int I = 0; I < PS.Attributes.Count(); ++I) {
        TAttribute* A = PS.Attributes.Attr(I);
        if (A->Which == HrefSy)
            PS.Base = A->Text;
        else if (A->Which == TargetSy)
            PS.BaseTarget = A->Text;
    }
    GetSymbol();
}

void THtmlParser::ParseScript(TObject* Owner, const TScriptEvent& Handler)
{
    // Without a handler, script tokens are only skipped up to the end tag or the end of the data.
    if (!Handler) {
        do
            GetScriptSymbol();
        while (PS.Sy != ScriptEndSy && PS.Sy != EofSy);
        return;
    }
    // Keeps ScriptMode set while script tokens are read and clears it on every way out, an
    // exception included.
    struct TScriptModeGuard {
        bool& Mode;
        explicit TScriptModeGuard(bool& AMode) : Mode(AMode) { Mode = true; }
        ~TScriptModeGuard() { Mode = false; }
    } ModeGuard(PS.ScriptMode);
    TAttribute* A = nullptr;
    const std::string Language = PS.Attributes.Find(LanguageSy, A) ? A->Text : std::string();
    std::size_t Capacity = ScriptBufferSize;
    std::size_t Used = 0;
    auto Buffer = std::make_unique<char[]>(Capacity);
    for (;;) {
        GetScriptSymbol();
        if (PS.Sy == ScriptEndSy || PS.Sy == EofSy)
            break;
        // Each line end is stored as CR LF; any other token is stored as its text.
        const std::string& Piece = PS.Sy == EolSy ? std::string("\r\n") : PS.TokenText;
        // One byte always stays free for the closing NUL.
        while (Used + Piece.size() >= Capacity) {
            // Grows until the piece fits with a byte to spare: with Capacity 32500, Used 32000 and
            // a 600-byte piece, 32600 >= 32500, so it grows once to 42500. Only the Used bytes are
            // copied.
            auto Bigger = std::make_unique<char[]>(Capacity + ScriptBufferGrowth);
            std::memcpy(Bigger.get(), Buffer.get(), Used);
            Buffer = std::move(Bigger);
            Capacity += ScriptBufferGrowth;
        }
        std::memcpy(Buffer.get() + Used, Piece.data(), Piece.size());
        Used += Piece.size();
    }
    // The loop keeps Used below Capacity, so the NUL always fits, even when the script is empty.
    Buffer[Used] = 0;
    Handler(Owner, Language, std::move(Buffer));
}

// A MAP; inside PRE the token after the map is not read (PRE reads characters itself).
void THtmlParser::ParseMap(bool ReadNext)
{
    // The map name is upper-cased, and each AREA adds an area from its attributes. The map joins
    // the document only when its end tag is found; at the end of the data the item is freed.
    auto Item = std::make_unique<TMapItem>();
    TAttribute* A = nullptr;
    if (PS.Attributes.Find(NameSy, A))
        Item->MapName = UpperCase(A->Text);
    GetSymbol();
    while (PS.Sy != MapEndSy && PS.Sy != EofSy) {
        if (PS.Sy == AreaSy)
            Item->AddArea(&PS.Attributes);
        GetSymbol();
    }
    if (PS.Sy == MapEndSy)
        PS.Document->MapList.Add(Item.release());
    if (ReadNext)
        GetSymbol();
}

void THtmlParser::ParseSelectOptions(TFormControlObj* SelectControl)
{
    // Control is null when the control is not a list box; the options are still read so that the
    // tokens up to the SELECT end are consumed.
    auto* Control = dynamic_cast<TListBoxFormControlObj*>(SelectControl);
    bool Open = false, Selected = false;
    std::string Text, Value;
    // Adds the open option only when its trimmed text is not empty, then closes it; text met while
    // no option is open is dropped.
    auto Complete = [&] {
        if (!Open)
            return;
        const std::string T = TrimBlanks(Text);
        if (!T.empty() && Control)
            Control->AddOption(T, Value, Selected);
        Open = false;
    };
    GetSymbol();
    while (PS.Sy != SelectEndSy && PS.Sy != EofSy) {
        if (IsTextSymbol() && Open) {
            // The text is cut to MaxOptionChars after each piece, so a long option never grows
            // past the limit.
            Text = CutChars(Text + PS.TokenText, MaxOptionChars);
        } else if (PS.Sy == OptionSy || PS.Sy == OptionEndSy) {
            Complete();
            if (PS.Sy == OptionSy) {
                TAttribute* A = nullptr;
                Open = true;
                Text.clear();
                Selected = PS.Attributes.Find(SelectedSy, A);
                Value.clear();
                // A VALUE longer than MaxOptionChars is not shortened: it is ignored and the value
                // stays empty.
                if (PS.Attributes.Find(ValueSy, A) &&
                    CutChars(A->Text, MaxOptionChars).size() == A->Text.size())
                    Value = A->Text;
            }
        }
        GetSymbol();
    }
    // An option still open at the SELECT end, or at the end of the data, is added here.
    Complete();
    if (Control)
        Control->RestoreInitialValue();
}

void THtmlParser::ParseTextAreaContent(TFormControlObj* TextAreaControl)
{
    auto* Control = dynamic_cast<TTextAreaFormControlObj*>(TextAreaControl);
    std::string Line;
    GetTextAreaSymbol();
    while (PS.Sy != TextAreaEndSy && PS.Sy != EofSy) {
        // Each line end closes the line gathered so far; the tokens between line ends are joined.
        if (PS.Sy == EolSy) {
            if (Control)
                Control->AddLine(Line);
            Line.clear();
        } else {
            Line += PS.TokenText;
        }
        GetTextAreaSymbol();
    }
    // The end tag's remaining characters are consumed through the '>', so that the next token
    // starts after the tag.
    while (PS.Ch != '>' && PS.Ch != EofChar)
        NextCh();
    NextCh();
    // Trailing text with no line end becomes the last line; an empty trailing line is not added.
    if (!Line.empty() && Control)
        Control->AddLine(Line);
    if (Control)
        Control->RestoreInitialValue();
}

// FONT and BASEFONT; true when the font stack took a new font with a change.
bool THtmlParser::ParseFont(THtmlSymbol Sym, const int (&Sizes)[7])
{
    const bool IsFont = Sym == FontSy;
    bool HaveSize = false, HaveColor = false, HaveFace = false;
    int Step = 3;
    std::int32_t Color = 0;
    std::string Face;
    for (int I = 0; I < PS.Attributes.Count(); ++I) {
        TAttribute* A = PS.Attributes.Attr(I);
        switch (A->Which) {
        case SizeSy: {
            int V = A->Value;
            // A SIZE with a sign and at least one more character is relative to BaseFontStep. For
            // example, base 3 with "+2" gives 5, while "+9" gives 12, which is clamped to 7.
            // SatAdd keeps huge values from overflowing.
            if (A->Text.size() > 1 && (A->Text[0] == '+' || A->Text[0] == '-'))
                V = SatAdd(V, PS.BaseFontStep);
            Step = std::clamp(V, 1, 7);
            HaveSize = true;
            // For BASEFONT, the size becomes the new base step.
            if (!IsFont)
                PS.BaseFontStep = Step;
            break;
        }
        case ColorSy:
            if (IsFont && ColorFromString(A->Text, Color))
                HaveColor = true;
            break;
        case FaceSy:
            if (IsFont) {
                // Only the first name of the list is kept: the text is cut to MaxFaceChars, then
                // everything from the first comma is dropped and the rest is trimmed.
                std::string F = CutChars(A->Text, MaxFaceChars);
                const std::size_t Comma = F.find(',');
                if (Comma != std::string::npos)
                    F.erase(Comma);
                F = TrimBlanks(F);
                if (!F.empty()) {
                    Face = F;
                    HaveFace = true;
                }
            }
            break;
        default:
            break;
        }
    }
    // BASEFONT pushes a font only while the document is still empty and is the current cell;
    // otherwise it changes only the base step.
    if (!IsFont && !(PS.CurrentCell == PS.Document && PS.Document->Count() == 0))
        return false;
    if (!PushFont())
        return false;
    // Here a font has been pushed, yet the result is false when no attribute changes it.
    if (!HaveSize && !HaveColor && !HaveFace)
        return false;
    TMyFont* F = TopFont();
    if (HaveColor)
        F->SetColor(Color | clPaletteRelative);
    if (HaveSize)
        F->SetNormalSize(PS.Document, Sizes[Step - 1]);
    if (HaveFace)
        F->SetName(Face);
    return true;
}

// BIG and SMALL move the top font one step along the size table. BIG at the largest step
// pushes a copy of the same size, so its end tag always has an entry to pop.
bool THtmlParser::ParseBigSmall(THtmlSymbol Sym, const int (&Sizes)[7])
{
    // The step is the last table index holding the top font's size, so the highest matching step
    // wins; a size missing from the table pushes nothing.
    const int Size = TopFont()->NormalSize;
    int Step = 0;
    for (int I = 0; I < 7; ++I)
        if (Sizes[I] == Size)
            Step = I + 1;
    if (Step == 0)
        return false;
    // For example, step 3 becomes 4 for BIG and 2 for SMALL. SMALL at step 1 pushes nothing and
    // returns false.
    if (Sym == BigSy)
        Step = std::min(Step + 1, 7);
    else if (Step == 1)
        return false;
    else
        --Step;
    if (!PushFont())
        return false;
    TopFont()->SetNormalSize(PS.Document, Sizes[Step - 1]);
    return true;
}

TMyFont* THtmlParser::HeadingFont()
{
    // Returns a new font, copied from the top font, that the caller owns. Levels 1 to 6 take sizes
    // 24 down to 8 and bold, so H2 gives 18 bold; any other level gives 12 with no bold.
    static const int Sizes[6] = {24, 18, 15, 12, 10, 8};
    const int Level = PS.HeadingLevel;
    auto* F = new TMyFont;
    F->Assign(TopFont());
    F->SetNormalSize(PS.Document, Level >= 1 && Level <= 6 ? Sizes[Level - 1] : 12);
    if (Level >= 1 && Level <= 6)
        F->SetStyle(F->Style() + fsBold);
    return F;
}

// A (start): HREF opens a link, NAME registers an anchor.
void THtmlParser::ParseAnchor(int Level)
{
    for (int I = 0; I < PS.Attributes.Count(); ++I) {
        TAttribute* A = PS.Attributes.Attr(I);
        if (A->Which == HrefSy) {
            // Any open link is ended before a new one opens. The link font is underlined and
            // coloured only when PushFont succeeds, and LinkFontPushed records whether it did.
            EndLink();
            TAttribute* T = nullptr;
            const bool HasTarget = PS.Attributes.Find(TargetSy, T);
            PS.LinkTarget.Assign(&A->Text, HasTarget ? &T->Text : nullptr);
            PS.LinkOpen = true;
            PS.LinkFontPushed = PushFont();
            if (PS.LinkFontPushed) {
                TMyFont* F = TopFont();
                F->SetStyle(F->Style() + fsUnderline);
                F->SetColor(PS.Document->HotSpotColor);
            }
            if (PS.CurrentSection)
                PS.CurrentSection->SwitchLink(true, PS.Document, TopFont(), &PS.LinkTarget, &PS);
        } else if (A->Which == NameSy) {
            // The section is made first, so that the upper-cased name always points at a section.
            EnsureSection(Level);
            if (PS.NameList)
                PS.NameList->AddObject(UpperCase(A->Text), PS.CurrentSection);
        }
    }
}

TFormControlObj* THtmlParser::InsertControl(int Level)
{
    EnsureSection(Level);
    // Controls outside any FORM share a form of their own, which ends where the next FORM starts.
    if (!PS.CurrentForm)
        PS.CurrentForm = new ThtmlForm(PS.Document, nullptr);
    return PS.CurrentSection->InsertFormControl(PS.Sy, PS.Document, PS.CurrentCell, &PS.Attributes,
                                                PS.CurrentForm);
}

// INPUT, SELECT or TEXTAREA (current): the control, with the options of a SELECT or the text of
// a TEXTAREA read up to its end tag.
void THtmlParser::ParseFormControl(int Level)
{
    // The symbol is taken before the control is inserted, so the choice below rests on the symbol
    // the control was made for.
    const THtmlSymbol Sy = PS.Sy;
    TFormControlObj* Control = InsertControl(Level);
    if (Sy == SelectSy)
        ParseSelectOptions(Control);
    else if (Sy == TextAreaSy)
        ParseTextAreaContent(Control);
}
