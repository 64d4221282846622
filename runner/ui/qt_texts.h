#pragma once
// The runner speaks Russian, so Qt's own dialogs do too, whatever the system's language.

class QCoreApplication;

// Installs Qt's Russian texts into `app` when they are installed.
void LoadQtRussianTexts(QCoreApplication& app);
