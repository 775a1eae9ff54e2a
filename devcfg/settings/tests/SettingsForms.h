// Test fixture: widget trees that carry the controls untIni reaches, by their objectNames,
// with the main window's item lists.
#pragma once

#include "ControlNames.h"
#include "untConfigRecord.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace fixture {

namespace control = devcfg::control;
using devcfg::PortControlName;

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

inline std::unique_ptr<QWidget> mainForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QString::fromLatin1(control::frm_Main));
    for (const char* name :
         {control::edt_LocationURLPort, control::edt_HTTPServerPort, control::edt_Id,
          control::edt_IdType, control::edt_ModName, control::edt_UserMAC, control::edt_StaticIP,
          control::edt_GatewayIP, control::edt_SubnetMask})
        addEdit(form.get(), QLatin1String(name));
    addEdit(form.get(), QString::fromLatin1(control::edt_username), 6);
    addEdit(form.get(), QString::fromLatin1(control::edt_password), 6);
    addList(form.get(), QString::fromLatin1(control::cbb_AddrType),
            numbered(devcfg::AddrTypeCount));
    for (int port = 0; port < 3; ++port) {
        const QString n = QString::number(port);
        addList(form.get(), control::cbb_BaudRate + n, devcfg::BaudRateItems(port));
        addList(form.get(), control::cbb_P + n, devcfg::ParityItems());
        addList(form.get(), control::cbb_D + n, devcfg::DataBitsItems());
        addList(form.get(), control::cbb_S + n, devcfg::StopBitsItems());
        addList(form.get(), control::cbb_FlowControl + n, devcfg::FlowControlItems());
        addList(form.get(), control::cbb_WorkMode + n, devcfg::WorkModeItems());
        addList(form.get(), control::cbb_TCPStyle + n, numbered(devcfg::TcpStyleCount));
        addList(form.get(), control::cbb_ModbusTCP + n, devcfg::ModbusItems());
        for (const char* name :
             {control::edt_LocalPort, control::edt_RemotePort, control::edt_TCPSvrCount,
              control::edt_RemoteIP, control::edt_TimeOut, control::edt_UARTTime,
              control::edt_UARTLength})
            addEdit(form.get(), QLatin1String(name) + n, 5);
    }
    return form;
}

inline std::unique_ptr<QWidget> logForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QString::fromLatin1(control::frm_Log));
    addEdit(form.get(), QString::fromLatin1(control::edt_UsrName), 5);
    addEdit(form.get(), QString::fromLatin1(control::edt_Paswd), 5);
    return form;
}

inline std::unique_ptr<QWidget> upgradeForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QString::fromLatin1(control::frm_Upgrade));
    for (const char* name : {control::edt_IP, control::edt_MAC, control::edt_BinFileName})
        addEdit(form.get(), QLatin1String(name));
    return form;
}

} // namespace fixture
