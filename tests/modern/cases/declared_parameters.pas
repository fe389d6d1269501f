type
tnotify = procedure(sender: TObject) of object;
tfunc = function(const value: Integer; var count): Boolean;
tref = reference to procedure(key: Integer);
var handler: procedure(name: string) of object;
procedure run(const value, count: Integer; constref item: Integer;
out key: Integer; var name);
begin
KEY := VALUE + COUNT + ITEM;
end;
begin
run(1, 2, 3, k, n);
p := procedure(done: Integer) begin writeln(DONE); end;
end.
