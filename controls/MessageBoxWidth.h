// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMessageBox;

// A message box as narrow as a short text ("未選擇") leaves the window manager
// no room for its caption, which it then cuts to "T…g" or a lone ".". This
// widens the box so that its caption shows whole beside the title bar's buttons.
void WidenForCaption(QMessageBox& box);

// The width such a box needs: its caption in the title bar's font (taken as the
// box's own, a little larger) and room for the title bar's icon and buttons.
int CaptionWidth(const QMessageBox& box);
