// UI kit: theme, skin, dialogs, message box and the message chain.
