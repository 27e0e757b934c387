// Annotation menu: ruler/protractor removal and the annotation colour.
#include "app/winImageViewer.h"

bool winImageViewer::AnnotationRemoveProtractor_Action() { return true; }  // not built yet
bool winImageViewer::AnnotationRemoveRuler_Action() { return true; }  // not built yet
bool winImageViewer::ColorRed_Action() { return true; }  // not built yet
bool winImageViewer::ColorBlue_Action() { return true; }  // not built yet
bool winImageViewer::ColorGreen_Action() { return true; }  // not built yet
bool winImageViewer::ColorBlack_Action() { return true; }  // not built yet
bool winImageViewer::ColorWhite_Action() { return true; }  // not built yet
