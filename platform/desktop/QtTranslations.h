// Qt's own texts (the buttons of its message boxes, the file dialog, the context menus
// of edit boxes) in the program's language: its Chinese translations loaded while the
// program shows Chinese, removed for English.
#pragma once

#include <QString>

namespace platform {

// Needs the application. False when Chinese was asked for but Qt's translations are not
// installed (Qt's texts then stay English); the folder is where they are looked for.
bool useQtTranslations(bool chinese, const QString& folder = QString());

// Whether Qt's Chinese texts are in use now.
bool qtTranslationsInUse();

} // namespace platform
