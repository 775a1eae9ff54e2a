/*
 * Keeps at most one Chinese translator installed for the application, owned by a function-local
 * static whose null state means English.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {
namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useQtTranslations(bool chinese, const QString& folder) {
    std::unique_ptr<QTranslator>& current = installed();
    if (!chinese) {
        if (current)
            QCoreApplication::removeTranslator(current.get());
        current.reset();
        return true;
    }
    // Already loaded, so a repeated call changes nothing, even with another folder.
    if (current)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString place =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qtbase holds the texts of the widgets and dialogs these programs use.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), place) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Stored only once loading and installing have both succeeded; after a failure the static
    // stays null and a later call tries again.
    current = std::move(translator);
    return true;
}

bool qtTranslationsInUse() {
    return installed() != nullptr;
}

} // namespace platform
