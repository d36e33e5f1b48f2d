#pragma once

#include <string>

#include "app/SharedState.h"
#include "app/WriteBehindStore.h"

class TForm1;
class TForm2;
class TForm3;

// The three windows and the shared state, reachable from all code for the life of the process.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern orv::SharedState* State;
// The working files of the operations, in InstanceFolder when it is set, else in orv::windowsWorkingFolder()
// as it stands at each use: at the first use within one operation. The walk's lists and the structure copy
// are written behind the operations; a failure to write them shows the error box when it happens.
extern orv::WriteBehindStore* Store;
extern std::string InstanceFolder;

// Start-up: creates Form1, Form2 and Form3 in this order, all hidden, their browsing controls on the current
// directory, then the shared state over their controls. DestroyForms undoes it (tests create and destroy
// the windows many times in one process).
void CreateForms();
void DestroyForms();
