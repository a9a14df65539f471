// What the files of the object table share beyond GdiPrivate.h: freeing an object, making a device
// context, holding the objects a saved state refers to, and the device's resolution.
#pragma once

#include "platform/qt/GdiPrivate.h"

namespace gdi {

// Removes an object from the live table and frees it.
void Destroy(TObject* O);

// A fresh device context with the default state, registered in the handle table.
TDc* NewDc();

// Holds / lets go of the objects a saved or current state refers to.
void RetainState(const TDcState& S);
void ReleaseState(const TDcState& S);

// Points a memory device context at the image of its selected bitmap.
void BindBitmap(TDc* Dc);

// The device's resolution: its own where it has capabilities, otherwise the screen's 96 dpi.
int DpiX(const TDc* Dc);
int DpiY(const TDc* Dc);

// A coordinate held within Limit of the origin, so sizes and sums still fit an int.
int Saturate(qint64 V, qint64 Limit = kFarPixels);

} // namespace gdi
