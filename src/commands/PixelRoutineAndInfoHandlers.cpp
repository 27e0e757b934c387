// Our own pixel routines and the information commands.
#include "app/winImageViewer.h"

bool winImageViewer::ColorAWB_Action() { return true; }  // not built yet
bool winImageViewer::ColorPosterize_Action() { return true; }  // not built yet
bool winImageViewer::PencilSketchColor_Action() { return true; }  // not built yet
bool winImageViewer::PencilSketchGray_Action() { return true; }  // not built yet
bool winImageViewer::ImagePrismEffect_Action() { return true; }  // not built yet
bool winImageViewer::OrientationDeskew_Action() { return true; }  // not built yet
bool winImageViewer::ImageHistogram_Action() { return true; }  // not built yet
bool winImageViewer::ImageMatrixFilter_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoAspectRatio_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoBitDepth_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoNumberofPixels_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoUniqueColors_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoViewEXIF_Action() { return true; }  // not built yet
