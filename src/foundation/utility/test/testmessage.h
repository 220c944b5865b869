#pragma once

namespace foundation
{

class TestMessage
{
  public:
    enum Type
    {
        TestCaseFailure = 0,
        AssertionFailure = 1
    };

    // "test case failure" or "assertion failure".
    static const char* name(const Type type);
};

}   // namespace foundation
