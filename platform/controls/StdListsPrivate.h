// What the list box and the combo box share: the item messages both answer and a few small
// tests on items and state.
#pragma once

#include "platform/controls/StdLists.h"

#include <cstdint>
#include <string>

namespace ListControls {

bool IsLoading(const TComponent* C);
// Items whose text starts with (LB_FINDSTRING) or equals (..EXACT) S, from after Start, wrapping.
int FindItem(const TStrings* Items, const std::string& S, int Start, bool Exact);
int CountOf(const TListItems* Items);

// One item message with the items it goes to.
struct TItemCall {
    TListItems* Items;
    TMessage& Message;
    LRESULT Err;
    int Count() const { return CountOf(Items); }
    int Index() const { return static_cast<int>(static_cast<std::intptr_t>(Message.WParam)); }
    bool InRange(int I) const { return I >= 0 && I < Count(); }
    const char* Text() const { return Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : ""; }
};
LRESULT FindString(const TItemCall& C);

// Answers one of the item messages (LB_ADDSTRING and CB_ADDSTRING, LB_GETTEXT and CB_GETLBTEXT
// ...) for Items; Err is the class's error answer (LB_ERR, CB_ERR).
LRESULT AnswerItemMessage(TListItems* Items, TMessage& Message, LRESULT Err);

} // namespace ListControls
