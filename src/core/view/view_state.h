#pragma once

namespace quorlax {

// Where the graphic view looks: its window's size in pixels as of the last fit, its pan offsets
// in pixels and its zoom (pixels per plot unit). The view owns one and hands it to the geometry,
// selection and drawing rules beside the display settings (colours and the display area, in
// CSetDisp). It is not stored: every start fits the view anew.
struct ViewState {
    int ViewWidth = 0;
    int ViewHeight = 400;
    int ViewOffsetX = 0;
    int ViewOffsetY = 0;
    double ViewScale = 0.01;
};

}  // namespace quorlax
