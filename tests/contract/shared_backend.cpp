#include "tests/contract/shared_backend.h"

BackendUnderTest& SharedBackendUnderTest() {
    static BackendUnderTest but = MakeBackendUnderTest();
    return but;
}
