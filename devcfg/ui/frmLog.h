// The login dialog: the user name and password that every command carries.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace devcfg {

struct ToolSettings;

class Tfrm_Log : public QDialog {
    Q_OBJECT
public:
    // OK writes the typed pair into settings.UserName and settings.Password.
    explicit Tfrm_Log(ToolSettings& settings, QWidget* parent = nullptr);

    // Shows the dialog with this caption, application-modal or not. When it is already
    // open it only takes the caption and comes to the front.
    void ShowWithCaption(const QString& caption, bool modal);

    void btn_OKClick();
    void btn_CancelClick();

private:
    ToolSettings& settings;
    QLineEdit* edt_UsrName;
    QLineEdit* edt_Paswd;
    QPushButton* btn_OK;
    QPushButton* btn_Cancel;
};

} // namespace devcfg
