#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "app/DefaultInstance.h"
#include "app/ParameterStore.h"
#include "app/winImageViewer.h"
#include "support/RecordingUi.h"

// Each test gets a freshly built and opened main window and a recording UI.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DefaultInstance<winImageViewer>::destroy();
        window = &DefaultInstance<winImageViewer>::get();
    }
    void TearDown() override { DefaultInstance<winImageViewer>::destroy(); }

    // The document's view, selection and ruler state: app/DocumentState.h.
    DocumentState& doc() { return window->doc(); }
    // A test's starting point, put straight into the document without showing it.
    void placePicture(const QImage& picture);
    void placeUndoPicture(const QImage& picture);
    // The parameters stored for an operation, as its dialog hands them back.
    template <class Params>
    Params& stored() {
        return window->parameters().get<Params>();
    }

    ScopedRecordingUi ui;
    winImageViewer* window = nullptr;
};
