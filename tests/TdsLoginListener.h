#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A listener on 127.0.0.1 that takes the first packets of a SQL Server client and decodes
// its login record, so that a test sees what the driver really sends. It is no database:
// it answers a login with a refusal, stays silent, answers like a web server, or grants the
// login and then answers every request with "done, one row", keeping the SQL batches and
// procedure calls it received. It stops when it is destroyed, and by itself a minute after
// it started.
class TdsLoginListener {
 public:
  enum class Reply {
    kRefuseLogin,  // pre-login answered without encryption, then the login refused
    kSilent,       // connections taken and never answered
    kHttp,         // an HTTP error page, as a web server on that port would send
    kGrantLogin,   // the login granted, every request after it answered as done
  };

  // The login record's fields, decoded to UTF-8 (the password unscrambled), and what the
  // client's pre-login said of encryption (0 can encrypt, 1 insists, 2 cannot, -1 unsaid).
  struct Login {
    int preLoginEncryption = -1;
    std::uint32_t tdsVersion = 0;
    std::string hostName, userName, password, appName, serverName, library, language, database;
  };

  // A parameter of a procedure call: its name, TDS type and the bytes of its value as sent
  // (a UTF-16LE text for the national text types).
  struct Parameter {
    std::string name;
    unsigned char type = 0;
    std::string value;
  };
  // A request after the login: a SQL batch's text or a procedure call, by name or as "#"
  // and the number of a system procedure (10 sp_executesql, 13 sp_prepexec), with the
  // parameters decoded as far as their types are known (texts, whole numbers).
  struct Request {
    unsigned char type = 0;  // 0x01 SQL batch, 0x03 procedure call, others kept undecoded
    std::u16string batch;
    std::string procedure;
    std::vector<Parameter> parameters;
  };

  explicit TdsLoginListener(Reply reply);
  ~TdsLoginListener();
  TdsLoginListener(const TdsLoginListener&) = delete;
  TdsLoginListener& operator=(const TdsLoginListener&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1,PORT", the server as a user types it.
  std::string Server() const { return "127.0.0.1," + std::to_string(port_); }
  std::vector<Login> Logins() const;
  std::vector<Request> Requests() const;
  // Every byte each connection sent, one entry per connection.
  std::vector<std::string> Received() const;

 private:
  struct Client;
  void Serve();
  void Take(Client& client);
  void Answer(Client& client, unsigned char type, const std::string& packet);
  void TakeLogin(Client& client);

  Reply reply_;
  int listening_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Login> logins_;
  std::vector<Request> requests_;
  std::vector<std::string> received_;
  std::thread thread_;
};
