#pragma once
// The prompter the program installs: Qt's message boxes, input box and file
// dialogs, with the icons, buttons and default buttons asked for.

#include "platform/ui/prompter.h"

class DialogPrompter : public ui::Prompter {
public:
    ui::Button message(const ui::Message& Message) override;
    bool input(const QString& Caption, const QString& Prompt, QString& Value, bool Password) override;
    QString openFile(const QString& Caption, const QString& Folder, const QString& Filter) override;
    QString saveFile(const QString& Caption, const QString& FileName, const QString& Filter) override;
    QString chooseFolder(const QString& Caption, const QString& Folder) override;
};
