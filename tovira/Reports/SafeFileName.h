#pragma once

#include <QString>

// File names made from names that come from files and users (plates, experiments): such a name
// must not reach outside the folder chosen for it.
class SafeFileName
{
public:
    // The text as one file-name part: path separators, characters that file systems reserve
    // (<>:"|?* and control characters) and runs of dots become "_"; an empty text becomes "_".
    static QString part(const QString& text);
    // The path of fileName inside folder; empty when the joined path does not lie directly in
    // the folder (an absolute name, a separator or ".." in the name).
    static QString inFolder(const QString& folder, const QString& fileName);
};
