#pragma once

#include <initializer_list>

class QAbstractButton;

// Sets the captions of a group of buttons or check boxes a little smaller, all
// at one size, when one of them is wider than its control in this system's
// font, rather than cutting it off.
void fitCaptionFonts(std::initializer_list<QAbstractButton*> group);
