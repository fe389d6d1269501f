{$mode objfpc}
type
JLObject = class external 'java.lang' name 'Object'
public
constructor create(); overload;
function hashCode(): jint; virtual;
end;
JISerializable = interface external 'java.io' name 'Serializable'
end;
begin end.
