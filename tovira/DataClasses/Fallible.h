#pragma once

// A command that may be refused before it runs: the test deletes it unrun when isValid is false.
class Fallible
{
public:
    virtual ~Fallible() = default;
    virtual bool isValid() = 0;
};
