/*
 * Builds the About dialog with empty labels, loads its picture once in the constructor and fills
 * in the texts at each showCentred. That call sets the texts, fits the size and then places the
 * box, in this order, because the position depends on the final size. The language table is held
 * by reference, so it must outlive the dialog.
 */
#include "frmAbout.h"

#include "Form1.h"
#include "Jpeg.h"
#include "Module_Lang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace modsetup {

frmAbout::frmAbout(const LangTable& lang, QString logoFile, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_lang(lang),
      m_logoFile(std::move(logoFile)) {
    setObjectName(QStringLiteral("frmAbout"));
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        return label;
    };
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    lblTitle = makeLabel("lblTitle");
    lblVersion = makeLabel("lblVersion");
    lblDescription = makeLabel("lblDescription");
    lblContact = makeLabel("lblContact");
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The default and the cancel button at once: Enter and Escape both close the box.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {lblTitle, lblVersion, lblDescription, lblContact})
        texts->addWidget(label);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ImageLogo, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    loadLogo();
}

void frmAbout::applyTexts() {
    setWindowTitle(m_lang.getlang(QStringLiteral("lang_abbout_title")));
    // Nothing is put between the two parts, so the space must be in the language text: "Version "
    // and "4.2.2" give "Version 4.2.2".
    lblVersion->setText(m_lang.getlang(QStringLiteral("lang_version")) +
                        QString::fromLatin1(ProgramVersion));
    lblTitle->setText(m_lang.getlang(QStringLiteral("lang_appname")));
    cmdOK->setText(m_lang.getlang(QStringLiteral("lang_confirm")));
    lblDescription->setText(m_lang.getlang(QStringLiteral("lang_lblDescription")));
    lblContact->setText(m_lang.getlang(QStringLiteral("lang_lblContact")));
}

void frmAbout::loadLogo() {
    const QImage logo = platform::loadJpegFile(m_logoFile);
    if (!logo.isNull())
        ImageLogo->setPixmap(QPixmap::fromImage(logo));
}

void frmAbout::showCentred() {
    applyTexts();
    adjustSize();
    // Puts the two centres on each other. An owner frame of 600 x 400 at (100, 100) has its centre
    // at (399, 299), a box of 200 x 100 at (99, 49), so the box goes to (300, 250).
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    // Showing is not enough when the box is already open behind another window, hence the raise
    // and the activation.
    show();
    raise();
    activateWindow();
}

} // namespace modsetup
