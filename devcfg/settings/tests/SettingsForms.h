// Test fixture: widget trees that carry the controls untIni reaches, by their objectNames,
// with the main window's item lists.
#pragma once

#include "untConfigRecord.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace fixture {

// The form owns the edit. 32767 is QLineEdit's own default, so leaving out maxLength sets no
// tighter limit; text beyond the limit is cut off.
inline QLineEdit* addEdit(QWidget* form, const QString& name, int maxLength = 32767) {
    auto* edit = new QLineEdit(form);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// Filling an empty combo box selects its first entry, so a list with items starts at index 0 and
// not at -1.
inline QComboBox* addList(QWidget* form, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(form);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

inline QStringList numbered(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("item %1").arg(i);
    return items;
}

// The caller owns the returned form, and deleting it deletes the controls, so pointers found in it
// must not outlive it.
inline std::unique_ptr<QWidget> mainForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frm_Main"));
    for (const char* name :
         {"edt_LocationURLPort", "edt_HTTPServerPort", "edt_Id", "edt_IdType", "edt_ModName",
          "edt_UserMAC", "edt_StaticIP", "edt_GatewayIP", "edt_SubnetMask"})
        addEdit(form.get(), QLatin1String(name));
    addEdit(form.get(), QStringLiteral("edt_username"), 6);
    addEdit(form.get(), QStringLiteral("edt_password"), 6);
    addList(form.get(), QStringLiteral("cbb_AddrType"), numbered(devcfg::AddrTypeCount));
    // The port number ends each control's name, giving "cbb_BaudRate0" to "cbb_BaudRate2". Only
    // the baud rate list is also asked for by port; the other lists are the same for all three.
    for (int port = 0; port < 3; ++port) {
        const QString n = QString::number(port);
        addList(form.get(), "cbb_BaudRate" + n, devcfg::BaudRateItems(port));
        addList(form.get(), "cbb_P" + n, devcfg::ParityItems());
        addList(form.get(), "cbb_D" + n, devcfg::DataBitsItems());
        addList(form.get(), "cbb_S" + n, devcfg::StopBitsItems());
        addList(form.get(), "cbb_FlowControl" + n, devcfg::FlowControlItems());
        addList(form.get(), "cbb_WorkMode" + n, devcfg::WorkModeItems());
        addList(form.get(), "cbb_TCPStyle" + n, numbered(devcfg::TcpStyleCount));
        addList(form.get(), "cbb_ModbusTCP" + n, devcfg::ModbusItems());
        for (const char* name : {"edt_LocalPort", "edt_RemotePort", "edt_TCPSvrCount",
                                 "edt_RemoteIP", "edt_TimeOut", "edt_UARTTime", "edt_UARTLength"})
            addEdit(form.get(), QLatin1String(name) + n, 5);
    }
    return form;
}

// Uses its own object names, edt_UsrName and edt_Paswd, so they differ from the main form's
// edt_username and edt_password.
inline std::unique_ptr<QWidget> logForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frm_Log"));
    addEdit(form.get(), QStringLiteral("edt_UsrName"), 5);
    addEdit(form.get(), QStringLiteral("edt_Paswd"), 5);
    return form;
}

// These edits keep the default length, so a long file path fits.
inline std::unique_ptr<QWidget> upgradeForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frm_Upgrade"));
    for (const char* name : {"edt_IP", "edt_MAC", "edt_BinFileName"})
        addEdit(form.get(), QLatin1String(name));
    return form;
}

} // namespace fixture
