// The edit window's text as its messages give it: UTF-8 with CR LF between lines, mapped onto
// the editor's text (UTF-16 units, one separator per line) through the byte offset of each line
// start, and the conversions between the window's and the editor's line breaks.
#include "platform/controls/StdEditPrivate.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace StdEditPrivate {

std::string ToUtf8(const QString& S)
{
    QByteArray B = S.toUtf8();
    return std::string(B.constData(), static_cast<std::size_t>(B.size()));
}

QString EditorText(std::string_view Text)
{
    QString T = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    if (Text.find('\r') == std::string_view::npos)
        return T;
    QChar* D = T.data();
    const qsizetype N = T.size();
    qsizetype To = 0;
    for (qsizetype I = 0; I < N; ++I) {
        if (D[I] == u'\r') {
            D[To++] = u'\n';
            if (I + 1 < N && D[I + 1] == u'\n')
                ++I;
        } else {
            D[To++] = D[I];
        }
    }
    T.truncate(To);
    return T;
}

std::string NormalizeBreaks(const std::string& Text)
{
    std::string S;
    S.reserve(Text.size() + 16);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char C = Text[I];
        if (C == '\r' || C == '\n') {
            S += "\r\n";
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
        } else {
            S += C;
        }
    }
    return S;
}

bool HasOnlyCrLf(std::string_view Text)
{
    for (std::size_t I = Text.find_first_of("\r\n"); I != std::string_view::npos;
         I = Text.find_first_of("\r\n", I + 2))
        if (Text[I] != '\r' || I + 1 >= Text.size() || Text[I + 1] != '\n')
            return false;
    return true;
}

void TEditState::MapFrom(QStringView Text) const
{
    Starts.clear();
    Starts.reserve(static_cast<std::size_t>(Doc->blockCount()) + 1);
    Starts.push_back(0);
    int At = 0;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == QChar::ParagraphSeparator || U == u'\n') {
            At += 2;
            Starts.push_back(At);
        } else {
            At += U < 0x80                    ? 1
                  : U < 0x800                 ? 2
                  : QChar::isHighSurrogate(U) ? 4
                  : QChar::isLowSurrogate(U)  ? 0
                                              : 3;
        }
    }
    Starts.push_back(At);
    MapValid = true;
}

void TEditState::ContentsChanged(int Pos, int Removed, int Added) const
{
    FlatValid = false;
    std::string().swap(Flat);
    View->TextChanged();
    if (Editing) {
        const QTextBlock From = Doc->findBlock(Pos), To = Doc->findBlock(Pos + Added);
        ChangedFrom = std::min(ChangedFrom, From.isValid() ? From.blockNumber() : 0);
        ChangedTo = std::max(ChangedTo, To.isValid() ? To.blockNumber() : Doc->blockCount() - 1);
    }
    const bool Consistent = Lines->Changed(Pos, Removed, Added);
    Lines->KeepShapes(Pos, Added);
    if (!MapValid)
        return;
    const QTextBlock B = Doc->findBlock(Pos);
    const QTextBlock E = Doc->findBlock(Pos + Added);
    const int OldBlocks = static_cast<int>(Starts.size()) - 1;
    const int First = B.blockNumber(), Last = E.blockNumber();
    // The blocks First..Last stand where Replaced blocks stood before the edit.
    const int Replaced = Last - First + 1 - (Doc->blockCount() - OldBlocks);
    if (!Consistent || !B.isValid() || !E.isValid() || Replaced < 1 || First + Replaced > OldBlocks) {
        MapValid = false;
        return;
    }
    const auto N = static_cast<std::size_t>(First);
    const int OldEnd = First + Replaced == OldBlocks ? Starts.back() : Starts[N + Replaced] - 2;
    const int OldBytes = OldEnd - Starts[N];
    std::vector<int> Lengths; // of the blocks First..Last now
    if (First == Last && Replaced == 1 && OldBytes == B.length() - 1 - Added + Removed && Added <= 4096) {
        // The block was ASCII, a byte a unit, so only what came in needs counting: a long
        // line is not read again for each character typed into it.
        Lengths.push_back(OldBytes - Removed + Utf8Length(Lines->CharsAt(Pos, Added), Added));
    } else {
        for (QTextBlock C = B;; C = C.next()) {
            const QString Text = C.text();
            Lengths.push_back(Utf8Length(Text, static_cast<int>(Text.size())));
            if (C == E)
                break;
        }
    }
    int NewBytes = 0;
    for (int L : Lengths)
        NewBytes += L;
    NewBytes += 2 * (static_cast<int>(Lengths.size()) - 1);
    const int Delta = NewBytes - OldBytes;
    // The starts of the lines after the first of them, then of those after the edit.
    std::vector<int> Inner;
    int At = Starts[N];
    for (std::size_t I = 0; I + 1 < Lengths.size(); ++I) {
        At += Lengths[I] + 2;
        Inner.push_back(At);
    }
    const auto From = Starts.begin() + static_cast<std::ptrdiff_t>(N + 1);
    const auto To = From + (Replaced - 1);
    const auto Next = Starts.erase(From, To);
    const auto AfterInner =
        Starts.insert(Next, Inner.begin(), Inner.end()) + static_cast<std::ptrdiff_t>(Inner.size());
    if (Delta != 0)
        for (auto It = AfterInner; It != Starts.end(); ++It)
            *It += Delta;
}

int TEditState::ToByte(int Pos) const
{
    BuildMap();
    QTextBlock B = Doc->findBlock(std::max(0, Pos));
    if (!B.isValid())
        return Length();
    const auto N = static_cast<std::size_t>(B.blockNumber());
    return Starts[N] + Lines->UnitsToBytes(B, BlockBytes(N), Pos - B.position());
}

int TEditState::ToPos(int Byte) const
{
    BuildMap();
    Byte = std::clamp(Byte, 0, Length());
    auto It = std::upper_bound(Starts.begin(), Starts.end() - 1, Byte);
    int N = static_cast<int>(It - Starts.begin()) - 1;
    N = std::clamp(N, 0, Doc->blockCount() - 1);
    QTextBlock B = Doc->findBlockByNumber(N);
    const auto I = static_cast<std::size_t>(N);
    return B.position() + Lines->BytesToUnits(B, BlockBytes(I), Byte - Starts[I]);
}

const std::string& TEditState::Text() const
{
    if (FlatValid)
        return Flat;
    // The editor's text in one piece, its block separators (U+2029, E2 80 A9 in UTF-8)
    // turned into CR LF in place.
    const QByteArray U = Doc->toRawText().toUtf8();
    Flat.assign(U.constData(), static_cast<std::size_t>(U.size()));
    std::size_t To = 0;
    for (std::size_t From = 0; From < Flat.size();) {
        const char* Hit =
            static_cast<const char*>(std::memchr(Flat.data() + From, '\xE2', Flat.size() - From));
        const std::size_t At = Hit ? static_cast<std::size_t>(Hit - Flat.data()) : Flat.size();
        if (To != From)
            std::memmove(Flat.data() + To, Flat.data() + From, At - From);
        To += At - From;
        From = At;
        if (!Hit)
            break;
        if (From + 2 < Flat.size() && Flat[From + 1] == '\x80' && Flat[From + 2] == '\xA9') {
            Flat[To++] = '\r';
            Flat[To++] = '\n';
            From += 3;
        } else {
            Flat[To++] = Flat[From++];
        }
    }
    Flat.resize(To);
    FlatValid = true;
    return Flat;
}

std::string TEditState::Range(int From, int To) const
{
    const int Len = Length();
    From = std::clamp(From, 0, Len);
    To = std::clamp(To, From, Len);
    if (To == From)
        return {};
    if (FlatValid)
        return Flat.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From));
    // The characters holding the first and the last byte, whole, block by block (a cursor
    // placed on a long line measures its x from the line's start).
    const int First = ToPos(From);
    const int FirstByte = ToByte(First);
    int Last = ToPos(To);
    while (ToByte(Last) < To || Doc->characterAt(Last).isLowSurrogate())
        ++Last;
    std::string U;
    for (QTextBlock B = Doc->findBlock(First); B.isValid() && B.position() < Last; B = B.next()) {
        const int BlockLen = B.length() - 1;
        const int A = std::max(First - B.position(), 0), Z = std::min(Last - B.position(), BlockLen);
        if (Z > A)
            U += ToUtf8(Lines->TextOf(B, A, Z));
        if (Last > B.position() + BlockLen)
            U += "\r\n";
    }
    const std::size_t Skip = std::min(static_cast<std::size_t>(From - FirstByte), U.size());
    return U.substr(Skip, static_cast<std::size_t>(To - From));
}

} // namespace StdEditPrivate
