#pragma once

#include <functional>
#include <string>

// Hands a document to the desktop's default application for its type. A file that does not exist opens
// nothing; the outcome is never reported.
void openDocument(const std::string& absolutePath);

// Tests set this to record the path instead of starting an application; empty means the desktop opens it.
extern std::function<void(const std::string& absolutePath)> OpenDocumentHook;
