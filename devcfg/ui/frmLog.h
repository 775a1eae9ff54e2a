// The login dialog: the user name and password that every command carries.
#pragma once

#include <QDialog>
#include <QStyle>

#include <utility>
#include <vector>

class QGridLayout;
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

    // Shows the dialog with this caption, application-modal or not, and the reason it is
    // shown on its reason line (hidden when empty). When it is already open it only takes
    // the caption and the reason and comes to the front.
    void ShowWithCaption(const QString& caption, bool modal, const QString& reason = QString());

    void btn_OKClick();
    void btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* AddLoginEdit(QWidget* banner, QGridLayout* grid, int row, const char* name,
                            QStyle::StandardPixmap icon, const char* labelName);

    ToolSettings& settings;
    // The banner's icons come from the desktop's theme, slow to load: fetched when the
    // dialog is first shown, not at start-up.
    std::vector<std::pair<QLabel*, QStyle::StandardPixmap>> bannerIcons;
    QLineEdit* edt_UsrName;
    QLineEdit* edt_Paswd;
    QLabel* lbl_Reason;
    QPushButton* btn_OK;
    QPushButton* btn_Cancel;
};

} // namespace devcfg
