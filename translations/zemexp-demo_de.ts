<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>main</name>
    <message>
        <source>The module table was not reloaded: %1</source>
        <translation>Die Modultabelle wurde nicht neu geladen: %1</translation>
    </message>
    <message>
        <source>%1; working with the last module table while reconnecting</source>
        <translation>%1; bis die Verbindung wieder steht, wird mit der letzten Modultabelle gearbeitet</translation>
    </message>
</context>
<context>
    <name>mainwindow</name>
    <message>
        <source>zemexp demo</source>
        <translation>zemexp-Demo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>moduletable</name>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Vertrieb</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>Aufträge</translation>
    </message>
    <message>
        <source>New customer</source>
        <translation>Neuer Kunde</translation>
    </message>
    <message>
        <source>Quarterly report</source>
        <translation>Quartalsbericht</translation>
    </message>
    <message>
        <source>Q4 report</source>
        <translation>Q4-Bericht</translation>
    </message>
    <message>
        <source>Administration</source>
        <translation>Verwaltung</translation>
    </message>
    <message>
        <source>System status</source>
        <translation>Systemstatus</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Inventory</source>
        <translation>Lagerbestand</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voreinstellungen</translation>
    </message>
</context>
<context>
    <name>tablewatcher</name>
    <message>
        <source>The module table was not reloaded: %1</source>
        <translation>Die Modultabelle wurde nicht neu geladen: %1</translation>
    </message>
</context>
<context>
    <name>u_home</name>
    <message>
        <source>Welcome to the zemexp demo</source>
        <translation>Willkommen bei der zemexp-Demo</translation>
    </message>
    <message>
        <source>A small application built on the zemexp explorer shell. Each item in the tree on the left opens a module in its own tab; every module shows one thing the shell does.</source>
        <translation>Eine kleine Anwendung auf Grundlage der zemexp-Explorer-Shell. Jeder Eintrag im Baum links öffnet ein Modul in einem eigenen Reiter; jedes Modul zeigt eine Fähigkeit der Shell.</translation>
    </message>
    <message>
        <source>&lt;table cellspacing=&apos;0&apos; cellpadding=&apos;5&apos;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Sales&lt;/b&gt;, &lt;b&gt;Administration&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Folders: the built-in folder module lists a node&apos;s children as icons. Double-click one to open it, Backspace goes up a level.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Orders&lt;/b&gt;&lt;/td&gt;&lt;td&gt;An editable table. The first change puts the module in edit mode and the tree marks it with (*); closing it asks whether to save.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;New customer&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Type a name, then try to leave: the form keeps the selection until it is saved or cleared.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Quarterly report&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Sets its own text in the title bar.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;System status&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Fills the status bar with three panels of its own.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Settings&lt;/b&gt;, &lt;b&gt;Preferences&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Two tree nodes served by one single-instance module: both select the same tab.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Inventory&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Names a class this application does not have; the shell opens its placeholder instead.&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;p&gt;&lt;b&gt;Toolbar:&lt;/b&gt; Back and Forward retrace the selections (their arrows list the history), Up selects the parent node, Folders hides the tree, Close Module closes the current tab. The arrow next to Close Module closes them all. At most 20 modules can be open at once.&lt;/p&gt;</source>
        <translation>&lt;table cellspacing=&apos;0&apos; cellpadding=&apos;5&apos;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Vertrieb&lt;/b&gt;, &lt;b&gt;Verwaltung&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Ordner: Das eingebaute Ordnermodul zeigt die Kinder eines Knotens als Symbole. Ein Doppelklick öffnet eines, die Rücktaste geht eine Ebene nach oben.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Aufträge&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Eine bearbeitbare Tabelle. Die erste Änderung versetzt das Modul in den Bearbeitungsmodus, und der Baum markiert es mit (*); beim Schließen wird gefragt, ob gespeichert werden soll.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Neuer Kunde&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Geben Sie einen Namen ein und versuchen Sie dann, die Seite zu verlassen: Das Formular hält die Auswahl fest, bis es gespeichert oder geleert ist.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Quartalsbericht&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Setzt einen eigenen Text in die Titelleiste.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Systemstatus&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Füllt die Statusleiste mit drei eigenen Feldern.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Einstellungen&lt;/b&gt;, &lt;b&gt;Voreinstellungen&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Zwei Baumknoten, die ein Modul mit nur einer Instanz bedient: Beide wählen denselben Reiter.&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Lagerbestand&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Nennt eine Klasse, die diese Anwendung nicht hat; die Shell öffnet stattdessen ihren Platzhalter.&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;p&gt;&lt;b&gt;Werkzeugleiste:&lt;/b&gt; Zurück und Vor gehen die Auswahlen nach (ihre Pfeile listen den Verlauf), Nach oben wählt den übergeordneten Knoten, Ordner blendet den Baum aus, Modul schließen schließt den aktuellen Reiter. Der Pfeil neben Modul schließen schließt alle. Höchstens 20 Module können gleichzeitig geöffnet sein.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Welcome: pick a module in the tree</source>
        <translation>Willkommen: Wählen Sie ein Modul im Baum</translation>
    </message>
</context>
<context>
    <name>u_newcustomer</name>
    <message>
        <source>Save customer</source>
        <translation>Kunden speichern</translation>
    </message>
    <message>
        <source>New customer</source>
        <translation>Neuer Kunde</translation>
    </message>
    <message>
        <source>Type a name and then pick another item in the tree: the form holds on to the selection until the customer is saved or the form is cleared.</source>
        <translation>Geben Sie einen Namen ein und wählen Sie dann einen anderen Eintrag im Baum: Das Formular hält die Auswahl fest, bis der Kunde gespeichert oder das Formular geleert ist.</translation>
    </message>
    <message>
        <source>Company or person</source>
        <translation>Firma oder Person</translation>
    </message>
    <message>
        <source>name@example.com</source>
        <translation>name@beispiel.de</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;E-mail:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
    <message>
        <source>&amp;City:</source>
        <translation>&amp;Ort:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Saved %1.</source>
        <translation>%1 gespeichert.</translation>
    </message>
    <message>
        <source>The new customer has not been saved. Save it or clear the form before leaving this page.</source>
        <translation>Der neue Kunde wurde nicht gespeichert. Speichern Sie ihn oder leeren Sie das Formular, bevor Sie diese Seite verlassen.</translation>
    </message>
    <message>
        <source>Discard the customer you started?</source>
        <translation>Den begonnenen Kunden verwerfen?</translation>
    </message>
    <message>
        <source>Fill in the form and save the customer</source>
        <translation>Füllen Sie das Formular aus und speichern Sie den Kunden</translation>
    </message>
</context>
<context>
    <name>u_orders</name>
    <message>
        <source>Orders</source>
        <translation>Aufträge</translation>
    </message>
    <message>
        <source>Double-click a cell to change it. The first change puts the module in edit mode: the tree marks it with (*), and closing it, by any route, asks whether to save. Double-click an order number to open the order; Back returns to the order you came from.</source>
        <translation>Doppelklicken Sie auf eine Zelle, um sie zu ändern. Die erste Änderung versetzt das Modul in den Bearbeitungsmodus: Der Baum markiert es mit (*), und beim Schließen, auf welchem Weg auch immer, wird gefragt, ob gespeichert werden soll. Doppelklicken Sie auf eine Auftragsnummer, um den Auftrag zu öffnen; Zurück führt zu dem Auftrag, von dem Sie kamen.</translation>
    </message>
    <message>
        <source>Open order</source>
        <translation>Auftrag öffnen</translation>
    </message>
    <message>
        <source>Order %1</source>
        <translation>Auftrag %1</translation>
    </message>
    <message>
        <source>Order %1: %2, %3, %4, %5</source>
        <translation>Auftrag %1: %2, %3, %4, %5</translation>
    </message>
    <message>
        <source>Shipped</source>
        <translation>Versandt</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Invoiced</source>
        <translation>Berechnet</translation>
    </message>
    <message>
        <source>On hold</source>
        <translation>Zurückgestellt</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Auftrag</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save changes?</source>
        <translation>Änderungen speichern?</translation>
    </message>
    <message>
        <source>%1 orders</source>
        <translation>%1 Aufträge</translation>
    </message>
    <message>
        <source>%1 orders, unsaved changes</source>
        <translation>%1 Aufträge, ungespeicherte Änderungen</translation>
    </message>
</context>
<context>
    <name>u_quarterlyreport</name>
    <message>
        <source>Quarterly report — Q4</source>
        <translation>Quartalsbericht — Q4</translation>
    </message>
    <message>
        <source>Revenue by region</source>
        <translation>Umsatz nach Region</translation>
    </message>
    <message>
        <source>This module gives the title bar its own text, &lt;i&gt;Quarterly report — Q4&lt;/i&gt;, instead of the tree&apos;s label. Figures in thousands; the pale bars are the targets.</source>
        <translation>Dieses Modul gibt der Titelleiste einen eigenen Text, &lt;i&gt;Quartalsbericht — Q4&lt;/i&gt;, statt der Beschriftung im Baum. Zahlen in Tausend; die hellen Balken sind die Ziele.</translation>
    </message>
    <message>
        <source>North</source>
        <translation>Nord</translation>
    </message>
    <message>
        <source>South</source>
        <translation>Süd</translation>
    </message>
    <message>
        <source>East</source>
        <translation>Ost</translation>
    </message>
    <message>
        <source>West</source>
        <translation>West</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Q4, all regions</source>
        <translation>Q4, alle Regionen</translation>
    </message>
    <message>
        <source>&lt;b&gt;Total %1&lt;/b&gt; against a target of %2 (%3 %). South is the only region below target.</source>
        <translation>&lt;b&gt;Gesamt %1&lt;/b&gt; bei einem Ziel von %2 (%3 %). Süd ist die einzige Region unter dem Ziel.</translation>
    </message>
</context>
<context>
    <name>u_settings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>One module, two tree nodes: &lt;b&gt;Settings&lt;/b&gt; and &lt;b&gt;Preferences&lt;/b&gt; both name this single-instance class, so either one brings this same tab to the front.</source>
        <translation>Ein Modul, zwei Baumknoten: &lt;b&gt;Einstellungen&lt;/b&gt; und &lt;b&gt;Voreinstellungen&lt;/b&gt; nennen beide diese Klasse mit nur einer Instanz, daher holt jeder der beiden denselben Reiter nach vorn.</translation>
    </message>
    <message>
        <source>Show the folder pane at start</source>
        <translation>Ordnerbereich beim Start zeigen</translation>
    </message>
    <message>
        <source>Reopen the last module at start</source>
        <translation>Letztes Modul beim Start wieder öffnen</translation>
    </message>
    <message>
        <source>Comfortable</source>
        <translation>Großzügig</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>Kompakt</translation>
    </message>
    <message>
        <source>Folders:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>History entries:</source>
        <translation>Verlaufseinträge:</translation>
    </message>
    <message>
        <source>Layout:</source>
        <translation>Anordnung:</translation>
    </message>
    <message>
        <source>Reached from the tree node &lt;b&gt;%1&lt;/b&gt;.</source>
        <translation>Erreicht über den Baumknoten &lt;b&gt;%1&lt;/b&gt;.</translation>
    </message>
</context>
<context>
    <name>u_systemstatus</name>
    <message>
        <source>System status</source>
        <translation>Systemstatus</translation>
    </message>
    <message>
        <source>This module fills the status bar itself: three panels of its own instead of the shell&apos;s single line of text. Pick another module and the shell takes the status bar back.</source>
        <translation>Dieses Modul füllt die Statusleiste selbst: drei eigene Felder statt der einen Textzeile der Shell. Wählen Sie ein anderes Modul, und die Shell übernimmt die Statusleiste wieder.</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Dienst</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Up since</source>
        <translation>Läuft seit</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Checked at %1</source>
        <translation>Geprüft um %1</translation>
    </message>
    <message>
        <source>Order service</source>
        <translation>Auftragsdienst</translation>
    </message>
    <message>
        <source>Mail relay</source>
        <translation>Mail-Relay</translation>
    </message>
    <message>
        <source>Report builder</source>
        <translation>Berichtsersteller</translation>
    </message>
    <message>
        <source>Nightly backup</source>
        <translation>Nächtliche Sicherung</translation>
    </message>
    <message>
        <source>Search index</source>
        <translation>Suchindex</translation>
    </message>
    <message>
        <source>Services running: %1 of %2</source>
        <translation>Laufende Dienste: %1 von %2</translation>
    </message>
    <message>
        <source>Jobs in the queue: %1</source>
        <translation>Aufträge in der Warteschlange: %1</translation>
    </message>
</context>
</TS>
