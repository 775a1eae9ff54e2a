// The one language list of devcfg, the lookup every message goes through, and the routines
// that put the texts on the four forms. Forms are reached by the objectNames of their
// controls, so each form only has to name its controls as the table of texts says.
#pragma once

#include "MainFormTags.h"

#include <QString>

class QWidget;

namespace devcfg {

class TQRVLangList;

// Creates the list, fills the built-in table and reads programDir/lang.txt, writing it from
// the built-in table first when it is missing. When it cannot be written, start-up goes
// on with the built-in table and the user is told once the event loop runs.
void InitLanguage(const QString& programDir);
// Key (or a text now shown, in either language) -> text in the language in use. Answers
// from the built-in table before InitLanguage and after FreeLanguage too.
QString GetLangText(const QString& key);
void FreeLanguage();

// Tells the user, in the language in use, that path could not be written for reason: with
// keptOld, that the old file was kept (lang_Msg_FileNotSaved), else that the built-in
// texts are used (lang_Msg_FileNotWritten). A message box, or standard error while the
// program is being stopped by a signal or the end of the session.
void ReportFileNotWritten(QWidget* parent, const QString& path, const QString& reason,
                          bool keptOld);
// Tells the user once the event loop runs (the window then shows), in the language in use,
// that path beside the program could not be copied to the user's folder for reason, and
// that the program starts from its defaults (lang_Msg_FileNotCopied); as above.
void ReportFileNotCopied(QWidget* window, const QString& path, const QString& folder,
                         const QString& reason);

// The language in use: true Chinese, false English.
bool IsChinese();
void SetIsChinese(bool chinese);

// Appends the built-in entries to the list (the 107 of the original table, which every
// lang.txt lists, then the later ones: the upgrade's start checks, the configuration files,
// the search port's holder, the files not written, ...), in lang.txt's order.
void LoadBuiltInTexts(TQRVLangList& list);

// The main window's status bar holds its three panels as QLabels with these objectNames.
QString StatusPanelName(StatusPanel panel);

// Each routine sets the captions of one form; a control that is not there is left out.
// versionText and searchPort are what the caption and the search port's panel show besides
// texts.
void ApplyMainTexts(QWidget* mainForm, const QString& versionText, int searchPort);
void ApplyLogTexts(QWidget* logForm);
void ApplyAboutTexts(QWidget* aboutForm);
void ApplyUpgradeTexts(QWidget* upgradeForm);

// The forms a language switch re-captions (null: not created) and the main window's facts.
struct LanguageForms {
    QWidget* main = nullptr;
    QWidget* log = nullptr;
    QWidget* about = nullptr;
    QWidget* upgrade = nullptr;
    QString versionText;
    int searchPort = 0;
};

// Main, log, about and upgrade texts, in this order.
void ApplyAllTexts(const LanguageForms& forms);
// The language command of the main menu: the other language, then every form's texts.
void SwitchLanguage(const LanguageForms& forms);

} // namespace devcfg
