// Runs inside a test's network namespace and keeps it alive. Each connection to the
// Unix socket first names a port on a line of its own; the rest is piped to
// 127.0.0.1 at that port inside the namespace.
import net from 'node:net';

const sock = process.argv[2];
net
  .createServer((client) => {
    let head = Buffer.alloc(0);
    const onData = (data) => {
      head = Buffer.concat([head, data]);
      const nl = head.indexOf(10);
      if (nl < 0) return;
      client.off('data', onData);
      client.pause();
      const port = Number(head.subarray(0, nl).toString());
      const rest = head.subarray(nl + 1);
      const target = net.connect(port, '127.0.0.1', () => {
        if (rest.length) target.write(rest);
        client.pipe(target);
        target.pipe(client);
        client.resume();
      });
      target.on('error', () => client.destroy());
      client.on('error', () => target.destroy());
    };
    client.on('data', onData);
  })
  .listen(sock, () => process.stdout.write('ready\n'));
