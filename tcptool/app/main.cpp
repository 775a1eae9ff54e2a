// tcptool: a TCP test server for up to 16 clients.
#include "Form1.h"
#include "GuardedApplication.h"

int main(int argc, char* argv[]) {
    platform::GuardedApplication app(argc, argv);
    tcptool::Form1 form;
    form.show();
    return app.exec();
}
