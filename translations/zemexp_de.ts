<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>zemexp::exploreractions</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>&amp;Up One Level</source>
        <translation>Eine Ebene &amp;nach oben</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>&amp;Next Module</source>
        <translation>&amp;Nächstes Modul</translation>
    </message>
    <message>
        <source>Next Module</source>
        <translation>Nächstes Modul</translation>
    </message>
    <message>
        <source>&amp;Previous Module</source>
        <translation>&amp;Vorheriges Modul</translation>
    </message>
    <message>
        <source>Previous Module</source>
        <translation>Vorheriges Modul</translation>
    </message>
    <message>
        <source>&amp;Folders</source>
        <translation>&amp;Ordner</translation>
    </message>
    <message>
        <source>Show/Hide Folder Pane</source>
        <translation>Ordnerbereich ein-/ausblenden</translation>
    </message>
    <message>
        <source>Next &amp;Pane</source>
        <translation>Nächster &amp;Bereich</translation>
    </message>
    <message>
        <source>Next Pane</source>
        <translation>Nächster Bereich</translation>
    </message>
    <message>
        <source>Previous P&amp;ane</source>
        <translation>Vorheriger B&amp;ereich</translation>
    </message>
    <message>
        <source>Previous Pane</source>
        <translation>Vorheriger Bereich</translation>
    </message>
    <message>
        <source>&amp;Close Module</source>
        <translation>Modul &amp;schließen</translation>
    </message>
    <message>
        <source>Close Module</source>
        <translation>Modul schließen</translation>
    </message>
    <message>
        <source>Close &amp;All Modules</source>
        <translation>&amp;Alle Module schließen</translation>
    </message>
    <message>
        <source>Close All Modules</source>
        <translation>Alle Module schließen</translation>
    </message>
    <message>
        <source>&amp;Go to Module...</source>
        <translation>&amp;Gehe zu Modul...</translation>
    </message>
    <message>
        <source>Go to Module</source>
        <translation>Gehe zu Modul</translation>
    </message>
    <message>
        <source>&amp;Reopen Closed Module</source>
        <translation>Geschlossenes Modul &amp;wieder öffnen</translation>
    </message>
    <message>
        <source>Reopen Closed Module</source>
        <translation>Geschlossenes Modul wieder öffnen</translation>
    </message>
</context>
<context>
    <name>zemexp::explorerquickopen</name>
    <message>
        <source>There are too many open modules.</source>
        <translation>Es sind zu viele Module geöffnet.</translation>
    </message>
    <message>
        <source>The current module cannot be left right now.</source>
        <translation>Das aktuelle Modul kann gerade nicht verlassen werden.</translation>
    </message>
</context>
<context>
    <name>zemexp::explorersession</name>
    <message>
        <source>The last session could not be read: %1 %2</source>
        <translation>Die letzte Sitzung konnte nicht gelesen werden: %1 %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>it is a link to nothing</source>
        <translation>es ist eine Verknüpfung, deren Ziel fehlt</translation>
    </message>
    <message>
        <source>it is not a regular file (a device, pipe or socket is never replaced)</source>
        <translation>es ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket wird nie ersetzt)</translation>
    </message>
    <message>
        <source>only part of the file could be written</source>
        <translation>nur ein Teil der Datei konnte geschrieben werden</translation>
    </message>
    <message>
        <source>the disk is full (%1 needed, %2 free)</source>
        <translation>der Datenträger ist voll (%1 nötig, %2 frei)</translation>
    </message>
    <message>
        <source>The last session could not be read from %1: %2</source>
        <translation>Die letzte Sitzung konnte nicht aus %1 gelesen werden: %2</translation>
    </message>
    <message>
        <source>The last session in %1 was not restored: %2</source>
        <translation>Die letzte Sitzung in %1 wurde nicht wiederhergestellt: %2</translation>
    </message>
    <message>
        <source>The last session was restored in part: %1</source>
        <translation>Die letzte Sitzung wurde teilweise wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The session could not be saved to %1: %2</source>
        <translation>Die Sitzung konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>zemexp::explorerview</name>
    <message>
        <source>No explorer controller to show %1</source>
        <translation>Kein Explorer-Controller, um %1 anzuzeigen</translation>
    </message>
    <message>
        <source>Explorer</source>
        <translation>Explorer</translation>
    </message>
</context>
<context>
    <name>zemexp::explorerwindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Gehe zu</translation>
    </message>
    <message>
        <source>Main menu</source>
        <translation>Hauptmenü</translation>
    </message>
</context>
<context>
    <name>zemexp::n_explorer</name>
    <message>
        <source>This module's item is no longer in the module table. Close it when you are done with it.</source>
        <translation>Der Eintrag dieses Moduls ist nicht mehr in der Modultabelle. Schließen Sie das Modul, wenn Sie damit fertig sind.</translation>
    </message>
    <message>
        <source>A module has not finished yet; try again when it has</source>
        <translation>Ein Modul ist noch nicht fertig; versuchen Sie es noch einmal, wenn es fertig ist</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Close All Modules</source>
        <translation>Alle Module schließen</translation>
    </message>
    <message>
        <source>Recently Closed</source>
        <translation>Zuletzt geschlossen</translation>
    </message>
    <message>
        <source>Opening module %1...</source>
        <translation>Modul %1 wird geöffnet...</translation>
    </message>
    <message>
        <source>There are too many open modules. To conserve on memory, please close active modules.</source>
        <translation>Es sind zu viele Module geöffnet. Bitte schließen Sie aktive Module, um Speicher zu sparen.</translation>
    </message>
</context>
<context>
    <name>zemexp::quickopenpopup</name>
    <message>
        <source>Go to module</source>
        <translation>Gehe zu Modul</translation>
    </message>
    <message>
        <source>Type part of a module&apos;s name or path</source>
        <translation>Teil eines Modulnamens oder -pfads eingeben</translation>
    </message>
    <message>
        <source>Matching modules</source>
        <translation>Passende Module</translation>
    </message>
    <message>
        <source>Indexing modules…</source>
        <translation>Module werden indiziert…</translation>
    </message>
    <message>
        <source>The selection was refused.</source>
        <translation>Die Auswahl wurde abgelehnt.</translation>
    </message>
    <message>
        <source>No modules</source>
        <translation>Keine Module</translation>
    </message>
    <message>
        <source>Recently used modules first</source>
        <translation>Zuletzt verwendete Module zuerst</translation>
    </message>
    <message>
        <source>No matching modules</source>
        <translation>Keine passenden Module</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln Treffer</numerusform>
            <numerusform>%Ln Treffer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches by name</source>
        <translation>
            <numerusform>%Ln Treffer im Namen</numerusform>
            <numerusform>%Ln Treffer im Namen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zemexp::sheetclosebutton</name>
    <message>
        <source>Close Tab</source>
        <translation>Reiter schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::sheettabbar</name>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Close tab %1</source>
        <translation>Tab %1 schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::toolbar_explorer</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Show/Hide Folder Pane</source>
        <translation>Ordnerbereich ein-/ausblenden</translation>
    </message>
    <message>
        <source>Close Module</source>
        <translation>Modul schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::treemodel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Ebene %1</translation>
    </message>
    <message>
        <source>Modified, level %1</source>
        <translation>Geändert, Ebene %1</translation>
    </message>
</context>
<context>
    <name>zemexp::u_border_explorer</name>
    <message>
        <source>Module title</source>
        <translation>Modultitel</translation>
    </message>
    <message>
        <source>Close Module</source>
        <translation>Modul schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::u_borderpanel_2</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close %1</source>
        <translation>%1 schließen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
</context>
<context>
    <name>zemexp::u_dwtb_explorer</name>
    <message>
        <source>Explorer toolbar</source>
        <translation>Explorer-Werkzeugleiste</translation>
    </message>
</context>
<context>
    <name>zemexp::u_dwtoolbar</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Schaltflächen</translation>
    </message>
    <message>
        <source>More buttons</source>
        <translation>Weitere Schaltflächen</translation>
    </message>
</context>
<context>
    <name>zemexp::u_explorer</name>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>zemexp::u_explorer_folders</name>
    <message>
        <source>No Items</source>
        <translation>Keine Elemente</translation>
    </message>
    <message>
        <source>Folder contents</source>
        <translation>Ordnerinhalt</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message numerus="yes">
        <source>%n Item(s)</source>
        <translation>
            <numerusform>%n Element</numerusform>
            <numerusform>%n Elemente</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zemexp::u_explorer_invalid</name>
    <message>
        <source>Module not found</source>
        <translation>Modul nicht gefunden</translation>
    </message>
    <message>
        <source>Classname:</source>
        <translation>Klassenname:</translation>
    </message>
    <message>
        <source>Missing class name</source>
        <translation>Fehlender Klassenname</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
</context>
<context>
    <name>zemexp::u_sheets</name>
    <message>
        <source>All open modules</source>
        <translation>Alle geöffneten Module</translation>
    </message>
    <message>
        <source>Close Module</source>
        <translation>Modul schließen</translation>
    </message>
    <message>
        <source>Close the current tab</source>
        <translation>Aktuellen Tab schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::u_sheets_explorer</name>
    <message>
        <source>Module tabs</source>
        <translation>Modulreiter</translation>
    </message>
    <message>
        <source>The open modules</source>
        <translation>Die geöffneten Module</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close Others</source>
        <translation>Andere schließen</translation>
    </message>
    <message>
        <source>Close All Modules</source>
        <translation>Alle Module schließen</translation>
    </message>
</context>
<context>
    <name>zemexp::u_splitcontainer_explorer</name>
    <message>
        <source>Explorer splitter</source>
        <translation>Explorer-Teiler</translation>
    </message>
</context>
<context>
    <name>zemexp::u_statusbar</name>
    <message>
        <source>Status panel %1</source>
        <translation>Statusfeld %1</translation>
    </message>
</context>
<context>
    <name>zemexp::u_statusbar_explorer</name>
    <message>
        <source>Status bar</source>
        <translation>Statusleiste</translation>
    </message>
</context>
<context>
    <name>zemexp::u_tv_explorer</name>
    <message>
        <source>Navigation tree</source>
        <translation>Navigationsbaum</translation>
    </message>
    <message>
        <source>The modules of this application; selecting one opens it</source>
        <translation>Die Module dieser Anwendung; eine Auswahl öffnet das Modul</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
</context>
<context>
    <name>zemexp::gripaccessibility</name>
    <message>
        <source>Pane divider</source>
        <translation>Fensterteiler</translation>
    </message>
    <message>
        <source>Size grip</source>
        <translation>Größengriff</translation>
    </message>
</context>
</TS>
