// A window source that is no panel still asks the window through the roles
// it is handed: the workbench's face of the window is the core's.
void Refresh(TWorkbench& wb) { wb.Ui().UpdateView(0x10); }
