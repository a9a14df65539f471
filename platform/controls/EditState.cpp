// The editors of the "EDIT" windows: made when a window first gets a message, set up for its
// font and alignment, laid out in its formatting rectangle, and found again by the window.
#include "platform/controls/StdEditPrivate.h"

#include "platform/qt/GdiSurface.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>

namespace StdEditPrivate {

std::unordered_map<HWND, std::unique_ptr<TEditState>>& Edits()
{
    // Never freed: editors left at exit must not outlive the application object's teardown.
    static auto* Map = new std::unordered_map<HWND, std::unique_ptr<TEditState>>;
    return *Map;
}

TEditState* StateOf(HWND Wnd)
{
    auto It = Edits().find(Wnd);
    if (It == Edits().end())
        return nullptr;
    if (!IsWindow(Wnd)) {
        Edits().erase(It);
        return nullptr;
    }
    return It->second.get();
}

void Notify(TEditState* S, WORD Code)
{
    HWND Parent = GetParent(S->Wnd);
    if (!Parent)
        return;
    WORD Id = static_cast<WORD>(GetWindowLong(S->Wnd, GWL_ID));
    SendMessage(Parent, WM_COMMAND, MAKEWPARAM(Id, Code), reinterpret_cast<LPARAM>(S->Wnd));
}

void Layout(TEditState* S)
{
    const RECT R = S->Rect();
    S->Lines->SetStraight(S->StraightLines());
    S->View->SetViewport(
        QRect(R.left, R.top, std::max<int>(0, R.right - R.left), std::max<int>(0, R.bottom - R.top)),
        S->Wraps());
}

TEditState* CreateState(HWND Wnd)
{
    // Windows destroyed without reaching us (their control went first) give back their editors.
    std::erase_if(Edits(), [](const auto& E) { return !IsWindow(E.first); });
    auto S = std::make_unique<TEditState>();
    S->Wnd = Wnd;
    S->Document = std::make_unique<QTextDocument>();
    S->Doc = S->Document.get();
    S->Doc->setDocumentMargin(0);
    S->Doc->setUndoRedoEnabled(true);
    S->Lines = std::make_unique<TEditLines>(S->Doc);
    S->Layout = new TEditLayout(S->Doc, S->Lines.get());
    S->Doc->setDocumentLayout(S->Layout);
    S->View = std::make_unique<TEditView>(S->Doc, S->Layout, S->Lines.get());
    S->Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    TEditState* Raw = S.get();
    QObject::connect(S->Doc, &QTextDocument::contentsChange, S->Doc,
                     [Raw](int Pos, int Removed, int Added) { Raw->ContentsChanged(Pos, Removed, Added); });
    // What changes what shows (the layout's updates, the caret moving, the view scrolling)
    // repaints, except what painting itself sets off and what an edit under way decides.
    auto Repaint = [Raw] {
        if (!Raw->Painting && !Raw->Editing)
            InvalidateRect(Raw->Wnd, nullptr, FALSE);
    };
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::update, S->Doc,
                     [Repaint](const QRectF&) { Repaint(); });
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::updateBlock, S->Doc,
                     [Repaint](const QTextBlock&) { Repaint(); });
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::documentSizeChanged, S->Doc,
                     [Raw](const QSizeF&) { Raw->View->AdjustScrollBars(); });
    S->Lines->OnWidthChanged = [Raw] { Raw->Layout->AlongWidthChanged(); };
    S->View->OnChanged = Repaint;
    Edits()[Wnd] = std::move(S);
    return Raw;
}

void ApplyFont(TEditState* S)
{
    QFont F = gdi::QFontOf(S->Font);
    QFontMetrics M(F);
    S->Layout->Pitch = M.ascent() + M.descent();
    S->EditFont = F;
    S->Lines->Reset();
    QTextOption O = S->Doc->defaultTextOption();
    O.setTabStopDistance(8 * QFontMetricsF(F).averageCharWidth());
    S->Doc->setDefaultTextOption(O);
    S->Doc->setDefaultFont(F);
    S->View->AdjustScrollBars();
}

void ApplyAlignment(TEditState* S)
{
    DWORD Style = S->Style();
    QTextOption O = S->Doc->defaultTextOption();
    Qt::Alignment A = (Style & ES_RIGHT)    ? Qt::AlignRight
                      : (Style & ES_CENTER) ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
    // Lines read left to right, as the window does, whatever script a line starts with: text
    // of right-to-left scripts is laid out in reading order inside them.
    A |= Qt::AlignAbsolute;
    if (O.alignment() != A || O.textDirection() != Qt::LeftToRight) {
        O.setAlignment(A);
        O.setTextDirection(Qt::LeftToRight);
        // The long lines' measures first: laying the lines out again asks which are laid out
        // along.
        S->Lines->SetStraight(!S->Wraps() &&
                              (A & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) == Qt::AlignLeft);
        S->Lines->Reset();
        S->Doc->setDefaultTextOption(O);
    }
}

TEditState* EditStateOf(TWinControl* C)
{
    return C->HandleAllocated() ? StateOf(C->Handle()) : nullptr;
}

} // namespace StdEditPrivate
