// The About box: product name, version, description, the maker's contact data and a
// picture, which "About.jpg" beside the program replaces when it is a readable JPEG.
#pragma once

#include <QDialog>

class QFrame;
class QImage;
class QLabel;
class QPushButton;

namespace devcfg {

class Tfrm_About : public QDialog {
    Q_OBJECT

public:
    // programDir: the executable's folder, where "About.jpg" is looked for once, here.
    explicit Tfrm_About(const QString& programDir, QWidget* parent = nullptr);

    // Texts (ApplyAboutTexts), the version and the picture; run by the constructor.
    void FormCreate();
    // Opens the web-site label's text with the desktop's handler for web addresses.
    void lbl_About_WebsiteClick();
    void btn_About_YesClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addLabel(const char* name);
    void layOut();
    void makeLink(QLabel* label);
    void loadPictureFile();

    QString m_programDir;
    QLabel* img_About;
    QLabel* lbl_SoftName;
    QLabel* lbl_About_version;
    QLabel* lbl_version;
    QLabel* lbl_Aboutl_Description;
    QFrame* Bevel1;
    QLabel* lbl_About_Contact;
    QLabel* lbl_About_Website;
    QLabel* lbl_About_Tel;
    QLabel* lbl_About_Email;
    QPushButton* btn_About_Yes;
};

// The built-in picture (79 x 80), as decoded from the JPEG compiled into the program.
QImage BuiltInAboutPicture();

} // namespace devcfg
