// Building a TABLE element into a ThtmlTable: rows, cells and caption, with the body loop
// filling each cell.
#include "html-engine/HtmlParser.h"
#include "html-engine/HtmlSections.h"
#include "html-engine/HtmlTables.h"

#include <memory>

namespace {

TVAlign CellVAlign(TAttributeList& Attributes, TVAlign Default)
{
    TAttribute* A = nullptr;
    if (!Attributes.Find(VAlignSy, A))
        return Default;
    const std::string V = LowerCase(A->Text.substr(0, 9));
    return V == "top"      ? TVAlign::Top
           : V == "middle" ? TVAlign::Middle
           : V == "bottom" ? TVAlign::Bottom
                           : Default;
}

// The symbols that end the body loop inside a cell or the caption.
const TSymbolSet& CellStopSet()
{
    static const TSymbolSet Set =
        SymbolSet({TableEndSy, TDSy, TDEndSy, TRSy, THSy, THEndSy, CaptionSy, CaptionEndSy});
    return Set;
}

} // namespace

// One TABLE from its tag to its end: what was in force at the TABLE tag (each cell starts from
// it, the end restores it), the row being filled, and the table until it joins the enclosing
// cell.
class THtmlParser::TTableBuild {
public:
    // Called with the TABLE tag current and the open link ended.
    TTableBuild(THtmlParser& AParser, int Level);
    TTableBuild(const TTableBuild&) = delete;
    TTableBuild& operator=(const TTableBuild&) = delete;

    // Reads up to the end of the table and adds it to the enclosing cell; leaves the token after
    // the table current. On an error the table is dropped and the error passes on.
    void Run();

private:
    void ReadRows();
    void StartCell();
    void StartRow();
    void ReadCaption();
    void ReadStrayText();
    // The open cell joins the current row.
    void FinishCell();
    // A new cell or caption starts from the table's font and style.
    void ResetCellState();
    // Nothing may keep pointing into a table that is dropped.
    void Abandon();
    void RestoreAlignAndStyle();

    THtmlParser& P;
    TParseState& PS;
    const int SavedDepth;
    TCell* const Enclosing;
    const TJustify SavedAlign;
    const int SavedFlags;
    std::unique_ptr<ThtmlTable> Table;
    std::unique_ptr<TCellList> Row;
    std::unique_ptr<TCellObj> LastCell; // made for the last TD or TH, not yet in a row
    TJustify RowAlign = TJustify::None;
    TVAlign RowVAlign = TVAlign::Middle;
    bool FirstRow = true; // a TR before any cell does not close a row
};

THtmlParser::TTableBuild::TTableBuild(THtmlParser& AParser, int Level)
    : P(AParser), PS(AParser.PS), SavedDepth(PS.FontStack.Count()), Enclosing(PS.CurrentCell),
      SavedAlign(PS.CurrentAlign), SavedFlags(PS.FontStyleFlags)
{
    P.AddSection();
    PS.CurrentCell = nullptr;
    Table = std::make_unique<ThtmlTable>(PS.Document, Level, Enclosing, SavedAlign, &PS.Attributes);
    Row = std::make_unique<TCellList>(nullptr);
}

void THtmlParser::TTableBuild::Run()
{
    try {
        ReadRows();
    } catch (...) {
        Abandon();
        throw;
    }
    PS.CurrentCell = Enclosing;
    Enclosing->Add(Table.release());
    RestoreAlignAndStyle();
    P.GetSymbol();
}

void THtmlParser::TTableBuild::ReadRows()
{
    P.GetSymbol();
    while (PS.Sy != TableEndSy && PS.Sy != EofSy) {
        switch (PS.Sy) {
        case TDSy:
        case THSy:
            StartCell();
            break;
        case TDEndSy:
        case THEndSy:
            FinishCell();
            P.GetSymbol();
            break;
        case TRSy:
            StartRow();
            break;
        case CaptionSy:
            ReadCaption();
            break;
        case TextSy:
        case OtherCharSy:
            ReadStrayText();
            break;
        default:
            P.GetSymbol();
            break;
        }
    }
    ResetCellState();
    FinishCell();
    Table->Rows.Add(Row.release());
}

void THtmlParser::TTableBuild::StartCell()
{
    const bool Head = PS.Sy == THSy;
    ResetCellState();
    FinishCell();
    TJustify Align = RowAlign != TJustify::None ? RowAlign : Head ? TJustify::Centre : TJustify::Left;
    if (Head)
        PS.FontStyleFlags |= 1;
    else
        PS.FontStyleFlags &= ~1;
    if (const TJustify Own = JustifyOf(PS.Attributes); Own != TJustify::None)
        Align = Own;
    LastCell = std::make_unique<TCellObj>(PS.Document, CellVAlign(PS.Attributes, RowVAlign), &PS.Attributes);
    PS.CurrentCell = LastCell->Cell.get();
    PS.CurrentAlign = Align;
    P.SkipWhite();
    P.GetSymbol();
    if (PS.Sy == PSy) {
        PS.CurrentAlign = P.ParagraphAlign(PS.CurrentAlign);
        P.GetSymbol();
    }
    P.ParseBody(CellStopSet());
    FirstRow = false;
}

void THtmlParser::TTableBuild::StartRow()
{
    P.EndLink();
    if (FirstRow) {
        FirstRow = false;
    } else {
        FinishCell();
        Table->Rows.Add(Row.release());
    }
    // The first row has no cell yet, so it too can be made again with the TR's attributes.
    Row = std::make_unique<TCellList>(&PS.Attributes);
    RowAlign = JustifyOf(PS.Attributes);
    RowVAlign = CellVAlign(PS.Attributes, TVAlign::Middle);
    P.GetSymbol();
}

void THtmlParser::TTableBuild::ReadCaption()
{
    ResetCellState();
    FinishCell();
    TAttribute* A = nullptr;
    if (PS.Attributes.Find(AlignSy, A))
        Table->CaptionTop = LowerCase(A->Text.substr(0, 9)) != "bottom";
    PS.CurrentCell = Table->Caption->Cell.get();
    PS.CurrentAlign = TJustify::Centre;
    P.GetSymbol();
    P.ParseBody(CellStopSet());
    P.AddSection();
    PS.CurrentCell = nullptr;
    if (PS.Sy == CaptionEndSy)
        P.GetSymbol();
}

void THtmlParser::TTableBuild::ReadStrayText()
{
    // Blanks between the tags of rows and cells are layout of the source, not text: each would
    // leave an empty block before the table.
    if (!P.IsTextSymbol() || PS.CurrentCell || PS.TokenText.find_first_not_of(' ') == std::string::npos) {
        P.GetSymbol();
        return;
    }
    // Text outside every cell stands above the table.
    PS.CurrentCell = Enclosing;
    P.ParseBody(CellStopSet());
    P.AddSection();
    PS.CurrentCell = nullptr;
}

void THtmlParser::TTableBuild::FinishCell()
{
    if (!PS.CurrentCell)
        return;
    P.AddSection();
    if (LastCell && PS.CurrentCell == LastCell->Cell.get())
        Row->Add(LastCell.release());
    PS.CurrentCell = nullptr;
}

void THtmlParser::TTableBuild::ResetCellState()
{
    P.EndLink();
    P.PopFontsTo(SavedDepth);
    PS.FontStyleFlags = SavedFlags;
}

void THtmlParser::TTableBuild::Abandon()
{
    if (PS.CurrentCell != Enclosing)
        P.AddSection();
    PS.CurrentCell = Enclosing;
    if (LastCell)
        P.ForgetCellBlocks(LastCell->Cell.get());
    if (Row)
        for (int I = 0; I < Row->Count(); ++I)
            P.ForgetCellBlocks(Row->CellObj(I)->Cell.get());
    if (PS.Document)
        PS.Document->ForgetBlock(Table.get());
    RestoreAlignAndStyle();
}

void THtmlParser::TTableBuild::RestoreAlignAndStyle()
{
    PS.FontStyleFlags = SavedFlags;
    PS.CurrentAlign = SavedAlign;
}

void THtmlParser::ParseTable(int Level)
{
    EndLink();
    TTableBuild(*this, Level).Run();
}
