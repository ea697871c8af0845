// dsrscope: the windowed tool.
#include "app/qt/startup.h"

int main(int argc, char** argv) { return dsr::qt::RunProgram(argc, argv); }
