#include "app/application.h"

int main(int argc, char** argv) {
    auto backend = tk::CreateBackend(argc, argv);
    return RunProgram(*backend, tk::NativeFileSystem());
}
