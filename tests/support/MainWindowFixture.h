#pragma once

#include <gtest/gtest.h>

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

    DocumentState& doc() { return window->doc(); }
    // The parameters stored for an operation, as its dialog hands them back.
    template <class Params>
    Params& stored() {
        return window->parameters().get<Params>();
    }

    ScopedRecordingUi ui;
    winImageViewer* window = nullptr;
};
