#pragma once

class QWidget;

// Centres a new window over the main window, as the information windows open.
void placeOverMainWindow(QWidget& window);
